/*
 * Turns one command line into one run of IconPainter. Arguments are checked in full before the
 * painter is called, so a usage mistake exits with 2 and writes nothing, while a failure during
 * writing exits with 1 and prints the painter's own message. With --theme-icon the static theme
 * writer runs; otherwise an IconPainter built with the factor writes the whole set.
 */
#include "iconpainter/IconPainter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

// Draws the program's icons and logo into a folder; the build runs it and
// compiles the files into the resources.
int main(int argc, char *argv[])
{
    // The tool never opens a window, so it needs no display server.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws the icons and the logo of rateboard as PNG files."));
    parser.addHelpOption();
    const QCommandLineOption magnify(QStringLiteral("magnify"),
                                     QStringLiteral("Draws every picture <factor> times larger."),
                                     QStringLiteral("factor"), QStringLiteral("1"));
    parser.addOption(magnify);
    const QCommandLineOption themeIcon(
        QStringLiteral("theme-icon"),
        QStringLiteral("Writes only the program's icon, at every size of a desktop icon theme, "
                       "as <folder>/<size>/apps/<name>.png."),
        QStringLiteral("name"));
    parser.addOption(themeIcon);
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("Folder to write the pictures into."));
    // Handles --help and unknown options by ending the process itself, so the code below sees only
    // a command line that parsed.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 1) {
        err << "iconpainter: give exactly one output folder\n";
        return 2;
    }
    bool factorOk = false;
    // Without --magnify this reads the default "1". Text such as "2.5" clears factorOk, and "0"
    // converts but fails the range check.
    const int factor = parser.value(magnify).toInt(&factorOk);
    if (!factorOk || factor < 1 || factor > 16) {
        err << "iconpainter: --magnify takes a whole number from 1 to 16\n";
        return 2;
    }

    // Empty when the option is absent, hence the isSet test before an empty name counts as an
    // error.
    const QString iconName = parser.value(themeIcon);
    if (parser.isSet(themeIcon) && (iconName.isEmpty() || iconName.contains(QLatin1Char('/')) ||
                                    iconName.startsWith(QLatin1Char('.')))) {
        err << "iconpainter: --theme-icon takes a file name without a folder\n";
        return 2;
    }

    QString error;
    // The factor has no effect on theme icons, though a bad one has already been rejected above.
    const bool written = parser.isSet(themeIcon)
                             ? IconPainter::writeThemeIcons(QDir(folders.first()), iconName, &error)
                             : IconPainter(factor).writeAll(QDir(folders.first()), &error);
    if (!written) {
        err << "iconpainter: " << error << '\n';
        return 1;
    }
    return 0;
}
