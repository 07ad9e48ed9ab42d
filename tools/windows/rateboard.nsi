; The installer of the panel, the head office and rateboard-cli for Windows.
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DDIST=folder -DOUTFILE=setup.exe
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define APP "Rateboard"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\rateboard"
!define PANEL_LINK "Exchange Rates.lnk"
!define HEAD_LINK "Exchange Rates — Head Office.lnk"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${DIST}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Both windows work in a folder of the user's own (%APPDATA%), never in
    ; the program's folder, which users may not write.
    SetOutPath "$INSTDIR\bin"
    CreateShortCut "$SMPROGRAMS\${PANEL_LINK}" "$INSTDIR\bin\rateboard.exe" "--desktop"
    CreateShortCut "$SMPROGRAMS\${HEAD_LINK}" "$INSTDIR\bin\rateboard.exe" "--head-office --desktop"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${APP}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\rateboard.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The users' folders in %APPDATA% stay: they hold the offices' settings.
Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PANEL_LINK}"
    Delete "$SMPROGRAMS\${HEAD_LINK}"
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\plugins"
    RMDir /r "$INSTDIR\share"
    RMDir /r "$INSTDIR\translations"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
