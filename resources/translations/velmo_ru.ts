<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>BoardWatch</name>
    <message>
        <source>day</source>
        <translation>дневной</translation>
    </message>
    <message>
        <source>night</source>
        <translation>ночной</translation>
    </message>
    <message>
        <source>off</source>
        <translation>выключен</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>неизвестный (%1)</translation>
    </message>
    <message>
        <source>%1 (address %2)</source>
        <translation>%1 (адрес %2)</translation>
    </message>
    <message>
        <source>Board watch: %1 answers again; it gets the rates the boards took and their mode.</source>
        <translation>Проверка табло: %1 снова отвечает; оно получает курсы, принятые табло, и их режим.</translation>
    </message>
    <message>
        <source>Board watch: %1 reports %2 mode, not %3; it gets the rates the boards took and their mode.</source>
        <translation>Проверка табло: %1 сообщает режим «%2», а не «%3»; оно получает курсы, принятые табло, и их режим.</translation>
    </message>
    <message>
        <source>Board watch: %1 (address %2) has not answered %3 checks in a row.</source>
        <translation>Проверка табло: %1 (адрес %2) не ответило %3 проверки подряд.</translation>
    </message>
</context>
<context>
    <name>BranchFollower</name>
    <message>
        <source>Following the head office at %1 as branch &quot;%2&quot;.</source>
        <translation>Получение курсов головного офиса через %1 для филиала «%2».</translation>
    </message>
    <message>
        <source>Head office message on &quot;%1&quot; ignored: this branch reads only &quot;%2&quot;.</source>
        <translation>Сообщение головного офиса в топике «%1» пропущено: этот филиал читает только «%2».</translation>
    </message>
    <message>
        <source>Head office message rejected: %1.</source>
        <translation>Сообщение головного офиса отклонено: %1.</translation>
    </message>
    <message>
        <source>Head office rates version %1 ignored: version %2 is applied already.</source>
        <translation>Курсы головного офиса версии %1 пропущены: уже применена версия %2.</translation>
    </message>
    <message>
        <source>Head office rates version %1 not applied: apply=confirm needs an operator to agree.</source>
        <translation>Курсы головного офиса версии %1 не применены: при apply=confirm нужно согласие оператора.</translation>
    </message>
    <message>
        <source>Head office rates version %1 not applied: the operator declined.</source>
        <translation>Курсы головного офиса версии %1 не применены: оператор отказался.</translation>
    </message>
    <message>
        <source>Rates of head office version %1 of %2 taken into the rates table.</source>
        <translation>Курсы головного офиса версии %1 от %2 внесены в таблицу курсов.</translation>
    </message>
    <message>
        <source>Head office rates version %1: currencies not listed here were ignored: %2.</source>
        <translation>Курсы головного офиса версии %1: валюты, которых нет в местном списке, пропущены: %2.</translation>
    </message>
    <message>
        <source>Head office link lost: %1</source>
        <translation>Потеряна связь с головным офисом: %1</translation>
    </message>
    <message>
        <source>Head office link back.</source>
        <translation>Связь с головным офисом восстановлена.</translation>
    </message>
    <message>
        <source>Head office rates version %1 waits until the settings are closed.</source>
        <translation>Курсы головного офиса версии %1 ждут, пока не будут закрыты настройки.</translation>
    </message>
    <message>
        <source>The rates of head office version %1 could not be saved in main.ini (%2); they are used until the program ends.</source>
        <translation>Курсы головного офиса версии %1 не удалось сохранить в main.ini (%2); они действуют до завершения программы.</translation>
    </message>
    <message>
        <source>head office version %1</source>
        <translation>головной офис, версия %1</translation>
    </message>
</context>
<context>
    <name>BranchesTableModel</name>
    <message>
        <source>as of %1, less than a minute ago</source>
        <translation>на %1, меньше минуты назад</translation>
    </message>
    <message numerus="yes">
        <source>as of %1, %n min ago</source>
        <translation>
            <numerusform>на %1, %n мин назад</numerusform>
            <numerusform>на %1, %n мин назад</numerusform>
            <numerusform>на %1, %n мин назад</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>as of %1, %n h ago</source>
        <translation>
            <numerusform>на %1, %n ч назад</numerusform>
            <numerusform>на %1, %n ч назад</numerusform>
            <numerusform>на %1, %n ч назад</numerusform>
        </translation>
    </message>
    <message>
        <source>offline</source>
        <translation>не в сети</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>отправлено</translation>
    </message>
    <message>
        <source>behind</source>
        <translation>отстаёт</translation>
    </message>
    <message>
        <source>1 board failed</source>
        <translation>1 табло не приняло</translation>
    </message>
    <message numerus="yes">
        <source>%n boards failed</source>
        <translation>
            <numerusform>%n табло не приняло</numerusform>
            <numerusform>%n табло не приняли</numerusform>
            <numerusform>%n табло не приняли</numerusform>
        </translation>
    </message>
    <message>
        <source>rates unreadable</source>
        <translation>курсы не читаются</translation>
    </message>
    <message>
        <source>status unreadable</source>
        <translation>состояние не читается</translation>
    </message>
    <message>
        <source>presence unreadable</source>
        <translation>присутствие не читается</translation>
    </message>
    <message>
        <source>no word yet</source>
        <translation>вестей нет</translation>
    </message>
    <message>
        <source>nothing published</source>
        <translation>ничего не опубликовано</translation>
    </message>
    <message>
        <source>up to date</source>
        <translation>всё применено</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>не читается</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>no</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>Branch</source>
        <translation>Филиал</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>В сети</translation>
    </message>
    <message>
        <source>Published</source>
        <translation>Опубликовано</translation>
    </message>
    <message>
        <source>Applied</source>
        <translation>Применено</translation>
    </message>
    <message>
        <source>Applied at</source>
        <translation>Когда применено</translation>
    </message>
    <message>
        <source>Failed boards</source>
        <translation>Не приняли табло</translation>
    </message>
    <message>
        <source>broker lost rates (holds version %1)</source>
        <translation>брокер потерял курсы (хранит версию %1)</translation>
    </message>
    <message>
        <source>1 board silent</source>
        <translation>1 табло молчит</translation>
    </message>
    <message numerus="yes">
        <source>%n boards silent</source>
        <translation>
            <numerusform>%n табло молчит</numerusform>
            <numerusform>%n табло молчат</numerusform>
            <numerusform>%n табло молчат</numerusform>
        </translation>
    </message>
    <message>
        <source>1 board sent, no answer expected</source>
        <translation>1 табло: отправлено, ответ не ожидается</translation>
    </message>
    <message numerus="yes">
        <source>%n boards sent, no answer expected</source>
        <translation>
            <numerusform>%n табло: отправлено, ответ не ожидается</numerusform>
            <numerusform>%n табло: отправлено, ответ не ожидается</numerusform>
            <numerusform>%n табло: отправлено, ответ не ожидается</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2), silent</source>
        <translation>%1 (%2), молчит</translation>
    </message>
    <message numerus="yes">
        <source>no answer yet, sent %1, %n min ago</source>
        <translation>
            <numerusform>ответа пока нет, отправлено в %1, %n мин назад</numerusform>
            <numerusform>ответа пока нет, отправлено в %1, %n мин назад</numerusform>
            <numerusform>ответа пока нет, отправлено в %1, %n мин назад</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>no answer yet, sent %1, %n h ago</source>
        <translation>
            <numerusform>ответа пока нет, отправлено в %1, %n ч назад</numerusform>
            <numerusform>ответа пока нет, отправлено в %1, %n ч назад</numerusform>
            <numerusform>ответа пока нет, отправлено в %1, %n ч назад</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ConfigLock</name>
    <message>
        <source>the lock of %1 (process %2), which no longer runs, was taken over</source>
        <translation>блокировка программы %1 (процесс %2), которая больше не работает, перехвачена</translation>
    </message>
    <message>
        <source>an empty lock file, made at %1 by a program that stopped before writing its name, was taken over</source>
        <translation>пустой файл блокировки, созданный в %1 программой, остановленной до записи своего имени, перехвачен</translation>
    </message>
    <message>
        <source>%1, process %2 on %3, since %4</source>
        <translation>%1, процесс %2 на %3, с %4</translation>
    </message>
    <message>
        <source>the lock file %1 cannot be made</source>
        <translation>не удаётся создать файл блокировки %1</translation>
    </message>
    <message>
        <source>the lock file %1 has no owner any more but cannot be removed (%2); remove it by hand</source>
        <translation>у файла блокировки %1 больше нет владельца, но его не удаётся удалить (%2); удалите его вручную</translation>
    </message>
    <message>
        <source>the folder %1 is in use by a program that is just taking its lock</source>
        <translation>каталог %1 занят программой, которая как раз берёт его блокировку</translation>
    </message>
    <message>
        <source>the folder %1 is in use by %2</source>
        <translation>каталог %1 занят: %2</translation>
    </message>
    <message>
        <source>the lock of %1 (process %2), which no longer runs, was taken over; process %2 is now %3</source>
        <translation>блокировка программы %1 (процесс %2), которая больше не работает, перехвачена; процесс %2 теперь — %3</translation>
    </message>
</context>
<context>
    <name>CredentialsFile</name>
    <message>
        <source>The credentials file &quot;%1&quot; cannot be read: %2.</source>
        <translation>Не удаётся прочитать файл учётных данных «%1»: %2.</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; is not a regular file.</source>
        <translation>Файл учётных данных «%1» не является обычным файлом.</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; may be used by others (mode %2); it holds a password, so only its owner may read it: chmod 600 &quot;%1&quot;.</source>
        <translation>Файл учётных данных «%1» доступен другим пользователям (права %2); он содержит пароль, поэтому читать его должен только владелец: chmod 600 &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; is longer than %2 bytes; it holds one line user:password.</source>
        <translation>Файл учётных данных «%1» больше %2 байт; он должен содержать одну строку user:password.</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; must hold one line user:password.</source>
        <translation>Файл учётных данных «%1» должен содержать одну строку user:password.</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; belongs to another user (uid %2); only a file of the user the program runs as (uid %3) is used.</source>
        <translation>Файл учётных данных «%1» принадлежит другому пользователю (uid %2); используется только файл пользователя, от имени которого работает программа (uid %3).</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; belongs to another account; only a file of the account the program runs as is used.</source>
        <translation>Файл учётных данных «%1» принадлежит другой учётной записи; используется только файл учётной записи, от имени которой работает программа.</translation>
    </message>
    <message>
        <source>The credentials file &quot;%1&quot; may be read by other accounts; it holds a password, so only its owner may read it (Properties, Security).</source>
        <translation>Файл учётных данных «%1» доступен для чтения другим учётным записям; он содержит пароль, поэтому читать его должен только владелец (Свойства, Безопасность).</translation>
    </message>
</context>
<context>
    <name>CurrencyNamesDialog</name>
    <message>
        <source>Names</source>
        <translation>Валюты</translation>
    </message>
    <message>
        <source>Add required currency names. This list is used to add currencies to displays. You may change the order by drag&apos;n&apos;drop.</source>
        <translation>Добавьте нужные названия валют. Этот список используется для добавления валют на табло. Порядок можно изменить перетаскиванием.</translation>
    </message>
    <message>
        <source>Adds a currency</source>
        <translation>Добавляет валюту</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Removes selected currency</source>
        <translation>Удаляет выбранную валюту</translation>
    </message>
    <message>
        <source>Total: 7</source>
        <translation>Всего: 7</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Всего: %1</translation>
    </message>
    <message>
        <source>Ctrl+Up and Ctrl+Down move the selected currency</source>
        <translation>Ctrl+Вверх и Ctrl+Вниз перемещают выбранную валюту</translation>
    </message>
    <message>
        <source>%1 is shown by %2. Remove it? Those boards show a blank field in its place.</source>
        <translation>%1 показывают табло %2. Удалить её? На её месте эти табло покажут пустое поле.</translation>
    </message>
</context>
<context>
    <name>CurrencyNamesValues</name>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>Покупка</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>Продажа</translation>
    </message>
</context>
<context>
    <name>DataSender</name>
    <message>
        <source>Port %1 opened.</source>
        <translation>Порт %1 открыт.</translation>
    </message>
    <message>
        <source>Port open error: %1</source>
        <translation>Ошибка открытия порта: %1</translation>
    </message>
    <message>
        <source>Your user must be a member of the group that may use serial devices (dialout on Debian and Ubuntu); log in again after joining it.</source>
        <translation>Пользователь должен входить в группу, которой разрешены последовательные порты (dialout в Debian и Ubuntu); после вступления в группу войдите в систему заново.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Port %1 closed.</source>
        <translation>Порт %1 закрыт.</translation>
    </message>
    <message>
        <source>The connection to the displays was lost (adapter unplugged?).</source>
        <translation>Связь с табло потеряна (адаптер отключён?).</translation>
    </message>
    <message>
        <source>Port %1 error: %2</source>
        <translation>Ошибка порта %1: %2</translation>
    </message>
    <message>
        <source> %1 Failed. No currencies added for this display.</source>
        <translation> %1 Ошибка. Для этого табло не добавлены валюты.</translation>
    </message>
    <message>
        <source> %1 Failed. Too much data for one frame.</source>
        <translation> %1 Ошибка. Слишком много данных для одного кадра.</translation>
    </message>
    <message>
        <source> %1 Success.</source>
        <translation> %1 Успешно.</translation>
    </message>
    <message>
        <source> %1 Failed. Try %2.</source>
        <translation> %1 Ошибка. Попытка %2.</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>продажа</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>покупка</translation>
    </message>
    <message>
        <source>Warning: %1 will show %2 %3 as &quot;%4&quot;; the typed &quot;%5&quot; does not fit its field.</source>
        <translation>Внимание: табло %1 покажет %2 (%3) как «%4»; введённое значение «%5» не помещается в поле.</translation>
    </message>
    <message>
        <source> %1 sent, no answer expected.</source>
        <translation> %1 отправлено, ответ не ожидается.</translation>
    </message>
    <message>
        <source>Did not get this transmission: %1. Plug the adapter in again (or %2) and repeat it.</source>
        <translation>Эту передачу не получили: %1. Снова подключите адаптер (или %2) и повторите.</translation>
    </message>
    <message>
        <source>There is no port %1 on this computer. Plug the adapter in, or %2.</source>
        <translation>Порта %1 на этом компьютере нет. Подключите адаптер или %2.</translation>
    </message>
    <message>
        <source>Check that the adapter is plugged in and that no other program uses %1, or %2.</source>
        <translation>Проверьте, что адаптер подключён и что %1 не занят другой программой, или %2.</translation>
    </message>
    <message>
        <source>set the port in main.ini</source>
        <translation>укажите порт в main.ini</translation>
    </message>
</context>
<context>
    <name>DeviceModel</name>
    <message>
        <source>E</source>
        <translation>В</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Digits</source>
        <translation>Разряды</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Нет связи</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>День</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Ночь</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
    <message>
        <source>Port: </source>
        <translation>Порт: </translation>
    </message>
    <message>
        <source>Not checked</source>
        <translation>Не проверено</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Статическое</translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation>Динамическое</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Часы</translation>
    </message>
</context>
<context>
    <name>DialogDetails</name>
    <message>
        <source>Details</source>
        <translation>Подробности</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Тип:</translation>
    </message>
    <message>
        <source>static</source>
        <translation>статическое</translation>
    </message>
    <message>
        <source>Total Digits:</source>
        <translation>Всего разрядов:</translation>
    </message>
    <message>
        <source>77</source>
        <translation>77</translation>
    </message>
    <message>
        <source>Received:</source>
        <translation>Получено:</translation>
    </message>
    <message>
        <source>swap buy/sell</source>
        <translation>поменять покупку/продажу</translation>
    </message>
    <message>
        <source>Add
Currency</source>
        <translation>Добавить
валюту</translation>
    </message>
    <message>
        <source>Remove
Currency</source>
        <translation>Удалить
валюту</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>No more currencies in list.</source>
        <translation>В списке больше нет валют.</translation>
    </message>
    <message>
        <source>Lengths do not match!
Actual length is %1</source>
        <translation>Длины не совпадают!
Фактическая длина: %1</translation>
    </message>
    <message>
        <source>A display needs a name.</source>
        <translation>У табло должно быть название.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a display.</source>
        <translation>«%1» не может быть названием табло.</translation>
    </message>
    <message>
        <source>A display name cannot contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Название табло не может содержать «/» или «\».</translation>
    </message>
    <message>
        <source>A display name cannot contain control characters.</source>
        <translation>Название табло не может содержать управляющие символы.</translation>
    </message>
    <message>
        <source>A display name can have at most %1 characters.</source>
        <translation>Максимальная длина названия табло: %1 симв.</translation>
    </message>
    <message>
        <source>The display keeps the name &quot;%1&quot;.</source>
        <translation>Табло сохраняет название «%1».</translation>
    </message>
    <message>
        <source>Another display is already called &quot;%1&quot;.</source>
        <translation>Табло с именем &quot;%1&quot; уже есть.</translation>
    </message>
    <message>
        <source>The totals differ by %1: add digit positions to the currencies (or add a currency) until Total Digits is %2, like the board.</source>
        <translation>Итоги различаются на %1: добавьте валютам разрядов (или добавьте валюту), пока «Всего разрядов» не станет %2, как у табло.</translation>
    </message>
    <message>
        <source>The totals differ by %1: take digit positions from the currencies (or remove a currency) until Total Digits is %2, like the board.</source>
        <translation>Итоги различаются на %1: уберите у валют разряды (или удалите валюту), пока «Всего разрядов» не станет %2, как у табло.</translation>
    </message>
</context>
<context>
    <name>DisplayCurrencyList</name>
    <message>
        <source>Currency</source>
        <translation>Валюта</translation>
    </message>
    <message>
        <source>Digits</source>
        <translation>Разряды</translation>
    </message>
</context>
<context>
    <name>DisplayEditFilter</name>
    <message>
        <source>Buy</source>
        <translation>Покупка</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>Продажа</translation>
    </message>
</context>
<context>
    <name>DlogDialog</name>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Removes every entry from the log</source>
        <translation>Удаляет из журнала все записи</translation>
    </message>
</context>
<context>
    <name>FileSystemCalls</name>
    <message>
        <source>cannot make %1: %2</source>
        <translation>не удаётся создать %1: %2</translation>
    </message>
    <message>
        <source>cannot set the permissions of %1: %2</source>
        <translation>не удаётся задать права доступа %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>cannot put %1 on the disk: %2</source>
        <translation>не удаётся сбросить %1 на диск: %2</translation>
    </message>
    <message>
        <source>cannot close %1: %2</source>
        <translation>не удаётся закрыть %1: %2</translation>
    </message>
    <message>
        <source>cannot put %1 in place of %2: %3</source>
        <translation>не удаётся поставить %1 на место %2: %3</translation>
    </message>
    <message>
        <source>cannot keep %1 as %2: %3</source>
        <translation>не удаётся сохранить %1 как %2: %3</translation>
    </message>
    <message>
        <source>cannot put the folder %1 on the disk: %2</source>
        <translation>не удаётся сбросить каталог %1 на диск: %2</translation>
    </message>
    <message>
        <source>cannot look at %1: %2</source>
        <translation>не удаётся проверить %1: %2</translation>
    </message>
    <message>
        <source>%1 is a link of another user (uid %2); it is not followed</source>
        <translation>%1 — ссылка другого пользователя (uid %2); переход по ней не выполняется</translation>
    </message>
    <message>
        <source>%1 leads to %2, a file of another user (uid %3); it is not followed</source>
        <translation>%1 ведёт к %2, файлу другого пользователя (uid %3); переход по ссылке не выполняется</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 не является обычным файлом</translation>
    </message>
    <message>
        <source>%1 is larger than %2 bytes</source>
        <translation>%1 больше %2 байт</translation>
    </message>
</context>
<context>
    <name>HeadOffice</name>
    <message>
        <source>main.ini, group &quot;Office&quot;: %1</source>
        <translation>main.ini, группа «Office»: %1</translation>
    </message>
    <message>
        <source>the broker did not accept the connection in time</source>
        <translation>брокер не принял подключение вовремя</translation>
    </message>
    <message>
        <source>the broker cannot be used: %1</source>
        <translation>не удаётся использовать брокер: %1</translation>
    </message>
    <message>
        <source>the connection to the broker was lost: %1</source>
        <translation>связь с брокером потеряна: %1</translation>
    </message>
    <message>
        <source>%1: the rates on the broker cannot be read (%2); counting on from the version this folder published last</source>
        <translation>%1: не удаётся прочитать курсы на брокере (%2); отсчёт ведётся от версии, последней опубликованной из этого каталога</translation>
    </message>
    <message>
        <source>the connection to the broker was lost before %1 was published: %2</source>
        <translation>связь с брокером потеряна до публикации в %1: %2</translation>
    </message>
    <message>
        <source>the broker acknowledged %1 of %2 publications%3</source>
        <translation>брокер подтвердил публикаций: %1 из %2%3</translation>
    </message>
    <message>
        <source>%1: version %2 published.</source>
        <translation>%1: опубликована версия %2.</translation>
    </message>
    <message>
        <source>%1; nothing was published</source>
        <translation>%1; ничего не опубликовано</translation>
    </message>
    <message>
        <source>%1: version %2 is the largest a branch takes, so the branch would ignore every newer publication; nothing was published. Start the branch&apos;s count over as the README describes: stop its follower, set appliedVersion=0 in its main.ini, clear its retained rates on the broker and remove its line from %3 here.</source>
        <translation>%1: версия %2 — наибольшая, которую принимает филиал, и любую более новую публикацию он бы пропустил; ничего не опубликовано. Начните счёт версий филиала заново, как описано в README: остановите его приём курсов, задайте appliedVersion=0 в его main.ini, удалите его сохранённые курсы на брокере и его строку из %3 здесь.</translation>
    </message>
    <message>
        <source>this program does not hold the folder&apos;s lock; nothing was published</source>
        <translation>эта программа не держит блокировку папки; ничего не опубликовано</translation>
    </message>
    <message>
        <source>the branch list of the group &quot;Office&quot; cannot be used: %1</source>
        <translation>список филиалов группы «Office» нельзя использовать: %1</translation>
    </message>
    <message>
        <source>the version to publish could not be recorded in %1 (%2); nothing was published</source>
        <translation>версию для публикации не удалось записать в %1 (%2); ничего не опубликовано</translation>
    </message>
    <message>
        <source>the broker did not hand over the retained messages in time</source>
        <translation>брокер не передал сохранённые сообщения вовремя</translation>
    </message>
</context>
<context>
    <name>HeadOfficeWindow</name>
    <message>
        <source>Head Office</source>
        <translation>Головной офис</translation>
    </message>
    <message>
        <source>Rates</source>
        <translation>Курсы</translation>
    </message>
    <message>
        <source>The head office&apos;s currency list: type the rates to publish</source>
        <translation>Список валют головного офиса: введите курсы для публикации</translation>
    </message>
    <message>
        <source>Publish these rates to the checked branches (Ctrl+Enter)</source>
        <translation>Опубликовать эти курсы для отмеченных филиалов (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>&amp;Publish</source>
        <translation>&amp;Опубликовать</translation>
    </message>
    <message>
        <source>Branches</source>
        <translation>Филиалы</translation>
    </message>
    <message>
        <source>What every branch of the branch list reported; the rates go to the checked ones</source>
        <translation>Что сообщил каждый филиал из списка; курсы получат отмеченные</translation>
    </message>
    <message>
        <source>Last publications</source>
        <translation>Последние публикации</translation>
    </message>
    <message>
        <source>Double-click a publication to load its rates into the rates table</source>
        <translation>Двойной щелчок по публикации вносит её курсы в таблицу курсов</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>A double click or Enter loads a publication&apos;s rates into the rates table.</source>
        <translation>Двойной щелчок или Enter вносит курсы публикации в таблицу курсов.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>main.ini names no branch list: set branches to the file of branch names in its group [Office].</source>
        <translation>В main.ini не указан список филиалов: задайте в группе [Office] ключ branches — файл с именами филиалов.</translation>
    </message>
    <message>
        <source>The branch list cannot be used: %1</source>
        <translation>Список филиалов нельзя использовать: %1</translation>
    </message>
    <message>
        <source>The broker cannot be reached: %1</source>
        <translation>Брокер недоступен: %1</translation>
    </message>
    <message>
        <source>Connecting to the broker %1 …</source>
        <translation>Подключение к брокеру %1 …</translation>
    </message>
    <message>
        <source>Connected to the broker: the table shows what the branches report.</source>
        <translation>Связь с брокером есть: таблица показывает то, что сообщают филиалы.</translation>
    </message>
    <message>
        <source>%1 sell: %2 -&gt; %3</source>
        <translation>%1 продажа: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>%1 buy: %2 -&gt; %3</source>
        <translation>%1 покупка: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>Check the rates</source>
        <translation>Проверьте курсы</translation>
    </message>
    <message>
        <source>These rates differ from the ones last published by more than %1 %:

%2

Publish them anyway?</source>
        <translation>Эти курсы отличаются от опубликованных последними больше чем на %1 %:

%2

Всё равно опубликовать?</translation>
    </message>
    <message>
        <source>No branch is checked: nothing was published.</source>
        <translation>Не отмечен ни один филиал: ничего не опубликовано.</translation>
    </message>
    <message>
        <source>The currency list names %1 twice, which a branch refuses: nothing was published.</source>
        <translation>В списке валют %1 указана дважды, такие курсы филиал отклонит: ничего не опубликовано.</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;: %3; nothing was published.</source>
        <translation>%1 «%2»: %3; ничего не опубликовано.</translation>
    </message>
    <message>
        <source>Nothing was published: the rates are kept for a check.</source>
        <translation>Ничего не опубликовано: курсы оставлены для проверки.</translation>
    </message>
    <message numerus="yes">
        <source>Publishing to %n branch(es) …</source>
        <translation>
            <numerusform>Публикация для %n филиала …</numerusform>
            <numerusform>Публикация для %n филиалов …</numerusform>
            <numerusform>Публикация для %n филиалов …</numerusform>
        </translation>
    </message>
    <message>
        <source>The rates were not published: %1</source>
        <translation>Курсы не опубликованы: %1</translation>
    </message>
    <message numerus="yes">
        <source>Published to %n branch(es).</source>
        <translation>
            <numerusform>Опубликовано для %n филиала.</numerusform>
            <numerusform>Опубликовано для %n филиалов.</numerusform>
            <numerusform>Опубликовано для %n филиалов.</numerusform>
        </translation>
    </message>
    <message>
        <source>The last publications cannot be shown: %1</source>
        <translation>Последние публикации нельзя показать: %1</translation>
    </message>
    <message>
        <source>%1 %2 / %3</source>
        <translation>%1 %2 / %3</translation>
    </message>
    <message>
        <source>%1: buy %2, sell %3</source>
        <translation>%1: покупка %2, продажа %3</translation>
    </message>
    <message>
        <source>The publication was not added to the last publications: %1</source>
        <translation>Публикация не добавлена в последние публикации: %1</translation>
    </message>
    <message>
        <source>The rates published %1 are in the rates table; Publish sends them.</source>
        <translation>Курсы, опубликованные %1, внесены в таблицу курсов; «Опубликовать» отправит их.</translation>
    </message>
    <message>
        <source>Not in the currency list any more, so left out: %1.</source>
        <translation>Этих валют больше нет в списке, они пропущены: %1.</translation>
    </message>
    <message>
        <source>The rates were published, but could not be stored in main.ini (%1): the rate guard of the next publication compares against the rates stored before.</source>
        <translation>Курсы опубликованы, но их не удалось сохранить в main.ini (%1): проверка курсов при следующей публикации сравнивает с курсами, сохранёнными ранее.</translation>
    </message>
    <message>
        <source>The broker cannot be used: %1. Trying again; a row shows how old its state is, or &quot;no word yet&quot; for a branch not heard from.</source>
        <translation>Брокер недоступен: %1. Повторяем попытки; в строке указано, насколько устарело состояние, или «вестей нет», если филиал ещё не отзывался.</translation>
    </message>
    <message>
        <source>Sho&amp;w:</source>
        <translation>&amp;Показать:</translation>
    </message>
    <message>
        <source>Which branches the table shows by their state</source>
        <translation>Какие филиалы таблица показывает по их состоянию</translation>
    </message>
    <message>
        <source>All branches</source>
        <translation>Все филиалы</translation>
    </message>
    <message>
        <source>Needing attention</source>
        <translation>Требуют внимания</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Ожидают</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>В актуальном состоянии</translation>
    </message>
    <message>
        <source>Only the branches whose name holds this text</source>
        <translation>Только филиалы, в названии которых есть этот текст</translation>
    </message>
    <message>
        <source>Branch name</source>
        <translation>Название филиала</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>показано %1 из %2</translation>
    </message>
    <message>
        <source>Fetch the reference of main.ini and put the rates its rules give into the rates table</source>
        <translation>Получить справочные курсы, указанные в main.ini, и внести в таблицу курсов курсы по их правилам</translation>
    </message>
    <message>
        <source>Rates from &amp;reference</source>
        <translation>С&amp;правочные курсы</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Подтвердили</translation>
    </message>
    <message>
        <source>a file without a date</source>
        <translation>файл без даты</translation>
    </message>
    <message>
        <source>The confirmations of the branches were not kept in the last publications: %1</source>
        <translation>Подтверждения филиалов не сохранены в последних публикациях: %1</translation>
    </message>
    <message>
        <source>Fetching the reference …</source>
        <translation>Получение справочных курсов …</translation>
    </message>
    <message>
        <source>The reference due now was not taken: %1</source>
        <translation>Справочные курсы по расписанию не получены: %1</translation>
    </message>
    <message>
        <source>The reference of %1 is in the rates table; Publish sends it:</source>
        <translation>Справочные курсы (%1) внесены в таблицу курсов; «Опубликовать» отправит их:</translation>
    </message>
    <message>
        <source>The reference of %1 was taken into the rates table: %2</source>
        <translation>Справочные курсы (%1) внесены в таблицу курсов: %2</translation>
    </message>
    <message>
        <source>The reference of %1 changes no rate; nothing was published.</source>
        <translation>Справочные курсы (%1) не меняют ни одного курса; ничего не опубликовано.</translation>
    </message>
    <message>
        <source>The reference of %1 was not published: the rates table holds rates that were not published. Publish them, or take the reference with Rates from reference.</source>
        <translation>Справочные курсы (%1) не опубликованы: в таблице курсов есть неопубликованные курсы. Опубликуйте их или внесите справочные курсы кнопкой «Справочные курсы».</translation>
    </message>
    <message>
        <source>The reference of %1 was not published: %2 moves more than %3 % from the rates published last. Its rates are in the rates table for a check; Publish sends them.</source>
        <translation>Справочные курсы (%1) не опубликованы: %2 — изменение больше чем на %3 % от последних опубликованных курсов. Курсы внесены в таблицу курсов для проверки; «Опубликовать» отправит их.</translation>
    </message>
    <message>
        <source>The reference of %1 is in the rates table but was not published: there is no broker to publish to.</source>
        <translation>Справочные курсы (%1) внесены в таблицу курсов, но не опубликованы: нет брокера для публикации.</translation>
    </message>
    <message>
        <source>The reference of %1 was published by itself: %2</source>
        <translation>Справочные курсы (%1) опубликованы автоматически: %2</translation>
    </message>
    <message>
        <source>The reference of %1 is in the rates table but was not published: %2</source>
        <translation>Справочные курсы (%1) внесены в таблицу курсов, но не опубликованы: %2</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>%1 buy %2 sell %3</source>
        <translation>%1 покупка %2 продажа %3</translation>
    </message>
    <message>
        <source>the folder cannot be created</source>
        <translation>не удаётся создать каталог</translation>
    </message>
    <message>
        <source>Journal not written: %1 (%2)</source>
        <translation>Журнал не записан: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>JournalVerdict</name>
    <message>
        <source>larger than %1 bytes</source>
        <translation>больше %1 байт</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>не читается: %1</translation>
    </message>
    <message>
        <source>the line has no digest, but the lines before it have</source>
        <translation>у строки нет контрольной суммы, хотя у строк перед ней она есть</translation>
    </message>
    <message>
        <source>the digest does not match: this line or the one before it was edited, inserted or removed</source>
        <translation>контрольная сумма не совпадает: эта строка или строка перед ней изменена, вставлена или удалена</translation>
    </message>
</context>
<context>
    <name>LineOperations</name>
    <message>
        <source>answered</source>
        <translation>ответило</translation>
    </message>
    <message>
        <source>sent, no answer expected</source>
        <translation>отправлено, ответ не ожидается</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>нет ответа</translation>
    </message>
    <message>
        <source>The rates the boards took could not be noted in main.ini (%1); after a restart the rate check compares with older ones.</source>
        <translation>Курсы, принятые табло, не удалось записать в main.ini (%1); после перезапуска проверка курсов сравнивает с более старыми.</translation>
    </message>
</context>
<context>
    <name>Log</name>
    <message>
        <source>This window stays open: %1</source>
        <translation>Окно осталось открытым: %1</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>Exchange Rates</source>
        <translation>Курсы валют</translation>
    </message>
    <message>
        <source>TurnOff</source>
        <translation>Выключить</translation>
    </message>
    <message>
        <source>Turns off the display</source>
        <translation>Выключает табло</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>DayMode</source>
        <translation>День</translation>
    </message>
    <message>
        <source>Set day mode</source>
        <translation>Дневной режим</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>SetNight</source>
        <translation>Ночь</translation>
    </message>
    <message>
        <source>Set night mode</source>
        <translation>Ночной режим</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Call settings dialog</source>
        <translation>Открыть настройки</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>LogWindow</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Show log window</source>
        <translation>Показать журнал</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>AboutQt</source>
        <translation>О Qt</translation>
    </message>
    <message>
        <source>Show about Qt info</source>
        <translation>Сведения о Qt</translation>
    </message>
    <message>
        <source>Programm Started</source>
        <translation>Программа запущена</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Automatic switch to day mode.</source>
        <translation>Автоматическое переключение в дневной режим.</translation>
    </message>
    <message>
        <source>Automatic switch to night mode.</source>
        <translation>Автоматическое переключение в ночной режим.</translation>
    </message>
    <message>
        <source>The head office is not followed: %1</source>
        <translation>Курсы головного офиса не отслеживаются: %1</translation>
    </message>
    <message>
        <source>%1: buy %2, sell %3</source>
        <translation>%1: покупка %2, продажа %3</translation>
    </message>
    <message>
        <source>The head office sent rates version %1 of %2:

%3

Send them to the boards now?</source>
        <translation>Головной офис прислал курсы версии %1 от %2:

%3

Отправить их на табло сейчас?</translation>
    </message>
    <message>
        <source>Head office rates</source>
        <translation>Курсы головного офиса</translation>
    </message>
    <message>
        <source>%1 sell: %2 -&gt; %3</source>
        <translation>%1 продажа: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>%1 buy: %2 -&gt; %3</source>
        <translation>%1 покупка: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>Check the rates</source>
        <translation>Проверьте курсы</translation>
    </message>
    <message>
        <source>These rates differ from the ones last sent by more than %1 %:

%2

Send them anyway?</source>
        <translation>Эти курсы отличаются от последних отправленных более чем на %1 %:

%2

Всё равно отправить?</translation>
    </message>
    <message>
        <source>Nothing was sent: the rates are kept for a check.</source>
        <translation>Ничего не отправлено: курсы оставлены для проверки.</translation>
    </message>
    <message>
        <source>Settings were not opened: another operation is using the line.</source>
        <translation>Настройки не открыты: линию занимает другая операция.</translation>
    </message>
    <message>
        <source>What was being typed in the rates table (&quot;%1&quot;) was discarded: the head office&apos;s rates version %2 came meanwhile.</source>
        <translation>Набранное в таблице курсов («%1») отброшено: тем временем пришли курсы головного офиса, версия %2.</translation>
    </message>
    <message>
        <source>Send the rates to the boards (Ctrl+Enter)</source>
        <translation>Отправить курсы на табло (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Отправить</translation>
    </message>
    <message>
        <source>Display modes and tools</source>
        <translation>Режимы табло и инструменты</translation>
    </message>
    <message>
        <source>The settings could not be written to %1 (%2). The port, the transmission settings and the rates of this session are lost.</source>
        <translation>Не удалось записать настройки в %1 (%2). Порт, настройки передачи и курсы этого сеанса потеряны.</translation>
    </message>
    <message>
        <source>The settings could not be written to %1 and the folder %2 (%3); every file is as it was. They stay in effect until the program ends.</source>
        <translation>Не удалось записать настройки в %1 и каталог %2 (%3); все файлы остались прежними. Настройки действуют до завершения программы.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>About this program: its version and where help is (F1)</source>
        <translation>О программе: версия и где найти справку (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Turn the boards off</source>
        <translation>Выключение табло</translation>
    </message>
    <message>
        <source>Turn every enabled board off? They show nothing until day or night mode is set again.</source>
        <translation>Выключить все включённые табло? Они ничего не будут показывать, пока снова не будет задан дневной или ночной режим.</translation>
    </message>
    <message>
        <source>The rates table shows the rates last sent again.</source>
        <translation>В таблице снова курсы, отправленные последними.</translation>
    </message>
    <message>
        <source>choose its port in Settings, Ctrl+S</source>
        <translation>выберите его порт в настройках, Ctrl+S</translation>
    </message>
    <message>
        <source>About Exchange Rates</source>
        <translation>О программе «Курсы валют»</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Exchange Rates&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;Sends the buy and sell rates to the LED boards of the exchange office and switches them between day mode, night mode and off.&lt;/p&gt;&lt;p&gt;Help: the manual page (&lt;tt&gt;man rateboard&lt;/tt&gt;). The log window (Ctrl+L) shows what every operation did. The working folder is %2.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Курсы валют&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;Отправляет курсы покупки и продажи на светодиодные табло обменного пункта и переключает их между дневным режимом, ночным режимом и выключением.&lt;/p&gt;&lt;p&gt;Справка: страница руководства (&lt;tt&gt;man rateboard&lt;/tt&gt;). Окно журнала (Ctrl+L) показывает, что сделала каждая операция. Рабочая папка: %2.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>typed in the panel</source>
        <translation>введены в панели</translation>
    </message>
    <message>
        <source>Rates from reference</source>
        <translation>Курсы из источника</translation>
    </message>
    <message>
        <source>Fetch the reference and put its rates into the table (Ctrl+R)</source>
        <translation>Загрузить источник и внести его курсы в таблицу (Ctrl+R)</translation>
    </message>
</context>
<context>
    <name>MqttClient</name>
    <message>
        <source>The connection to the broker cannot be set up: %1</source>
        <translation>Не удаётся настроить подключение к брокеру: %1</translation>
    </message>
    <message>
        <source>The user name cannot be used: %1</source>
        <translation>Не удаётся использовать имя пользователя: %1</translation>
    </message>
    <message>
        <source>The system&apos;s CA certificates in %1 cannot be used.</source>
        <translation>Не удаётся использовать системные сертификаты CA в %1.</translation>
    </message>
    <message>
        <source>The CA file &quot;%1&quot; cannot be used.</source>
        <translation>Не удаётся использовать файл CA «%1».</translation>
    </message>
    <message>
        <source>the connection to the broker was refused or closed</source>
        <translation>брокер отклонил или закрыл подключение</translation>
    </message>
    <message>
        <source>the broker did not accept the connection within %1 seconds</source>
        <translation>брокер не принял подключение в течение %1 с</translation>
    </message>
    <message>
        <source>cannot subscribe to %1: %2</source>
        <translation>не удаётся подписаться на %1: %2</translation>
    </message>
    <message>
        <source>The last will on %1 cannot be set: %2</source>
        <translation>Не удаётся задать последнее сообщение (last will) на %1: %2</translation>
    </message>
    <message>
        <source>The broker&apos;s host name &quot;%1&quot; cannot be checked against its certificate.</source>
        <translation>Имя брокера «%1» невозможно сверить с его сертификатом.</translation>
    </message>
    <message>
        <source>the broker&apos;s name %1 cannot be looked up: %2</source>
        <translation>не удаётся найти адрес брокера %1: %2</translation>
    </message>
    <message>
        <source>no address</source>
        <translation>адрес не найден</translation>
    </message>
    <message>
        <source>the broker&apos;s name %1 could not be looked up within %2 seconds</source>
        <translation>адрес брокера %1 не найден за %2 с</translation>
    </message>
</context>
<context>
    <name>OfficeMessageHeader</name>
    <message>
        <source>the message has %1 bytes, more than the %2 allowed</source>
        <translation>размер сообщения — %1 байт, допускается не более %2</translation>
    </message>
    <message>
        <source>the message is not JSON (%1 at byte %2)</source>
        <translation>сообщение не в формате JSON (%1, байт %2)</translation>
    </message>
    <message>
        <source>the message is not a JSON object</source>
        <translation>сообщение не является объектом JSON</translation>
    </message>
    <message>
        <source>&quot;version&quot; is not a whole number from 0 to %1</source>
        <translation>«version» не является целым числом от 0 до %1</translation>
    </message>
    <message>
        <source>&quot;time&quot; is not a date and time in ISO 8601</source>
        <translation>«time» не является датой и временем в формате ISO 8601</translation>
    </message>
</context>
<context>
    <name>OfficeReport</name>
    <message>
        <source>unreadable</source>
        <translation>не читается</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>no</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>the branch &quot;%1&quot; is listed twice</source>
        <translation>филиал «%1» указан дважды</translation>
    </message>
    <message>
        <source>the list names no branch</source>
        <translation>в списке нет ни одного филиала</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1, line %2: longer than %3 characters or past %4 bytes, more than any branch list holds (the line begins &quot;%5&quot;)</source>
        <translation>%1, строка %2: длиннее %3 символов или дальше %4 байт — больше, чем бывает в любом списке филиалов (строка начинается с «%5»)</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, строка %2: %3</translation>
    </message>
    <message>
        <source>branch</source>
        <translation>филиал</translation>
    </message>
    <message>
        <source>online</source>
        <translation>на связи</translation>
    </message>
    <message>
        <source>published</source>
        <translation>опубликована</translation>
    </message>
    <message>
        <source>applied</source>
        <translation>применена</translation>
    </message>
    <message>
        <source>applied at</source>
        <translation>когда применена</translation>
    </message>
    <message>
        <source>failed boards</source>
        <translation>табло с ошибкой</translation>
    </message>
    <message>
        <source>no word yet</source>
        <translation>вестей нет</translation>
    </message>
    <message>
        <source>The broker holds nothing about any branch. Name the chain&apos;s branches in the group &quot;Office&quot; (branches=) to see those that never reported.</source>
        <translation>На брокере нет данных ни об одном филиале. Укажите филиалы сети в группе «Office» (branches=), чтобы видеть и те, что ещё ни разу не отчитались.</translation>
    </message>
    <message>
        <source>%1: the broker holds rates of version %2, older than version %3 the branch applied; it lost what was published since (a crash?): publish again.</source>
        <translation>%1: брокер хранит курсы версии %2, более старой, чем применённая филиалом версия %3; опубликованное позже потеряно (сбой брокера?): опубликуйте заново.</translation>
    </message>
    <message>
        <source>On the broker but not in the branch list: %1.</source>
        <translation>На брокере, но не в списке филиалов: %1.</translation>
    </message>
    <message>
        <source>%1: version %2 was published from here, the broker holds %3: it never arrived or the broker lost it; publish again.</source>
        <translation>%1: отсюда опубликована версия %2, а брокер хранит %3: она не дошла или брокер её потерял; опубликуйте заново.</translation>
    </message>
    <message>
        <source>%1: version %2 was published from here, the broker holds no rates: they never arrived or the broker lost them; publish again.</source>
        <translation>%1: отсюда опубликована версия %2, а у брокера нет курсов: они не дошли или брокер их потерял; опубликуйте заново.</translation>
    </message>
</context>
<context>
    <name>OfficeSettings</name>
    <message>
        <source>No broker is given (key &quot;broker&quot;, for example mqtts://broker.example:8883).</source>
        <translation>Не указан брокер (ключ «broker», например mqtts://broker.example:8883).</translation>
    </message>
    <message>
        <source>The broker &quot;%1&quot; is not a URL of the form mqtts://host:port.</source>
        <translation>Адрес брокера «%1» не является URL вида mqtts://host:port.</translation>
    </message>
    <message>
        <source>The broker URL must not hold a user name or password; they belong in the credentials file.</source>
        <translation>URL брокера не должен содержать имя пользователя или пароль; их указывают в файле учётных данных.</translation>
    </message>
    <message>
        <source>The broker &quot;%1&quot; has more than a host and a port.</source>
        <translation>В адресе брокера «%1» указано что-то помимо хоста и порта.</translation>
    </message>
    <message>
        <source>The broker &quot;%1&quot; is reached without encryption, which would send the password and the rates in the clear; use mqtts://, or set insecure=true where the network is trusted.</source>
        <translation>Подключение к брокеру «%1» идёт без шифрования, поэтому пароль и курсы передавались бы открытым текстом; используйте mqtts:// или, если сеть доверенная, задайте insecure=true.</translation>
    </message>
    <message>
        <source>The broker &quot;%1&quot; has port 0.</source>
        <translation>В адресе брокера «%1» указан порт 0.</translation>
    </message>
    <message>
        <source>&quot;apply&quot; is &quot;auto&quot; or &quot;confirm&quot;, not &quot;%1&quot;.</source>
        <translation>Ключ «apply» должен иметь значение «auto» или «confirm», а не «%1».</translation>
    </message>
    <message>
        <source>The CA file &quot;%1&quot; does not exist.</source>
        <translation>Файл CA «%1» не существует.</translation>
    </message>
    <message>
        <source>No branch name is given (key &quot;branch&quot;).</source>
        <translation>Не указано имя филиала (ключ «branch»).</translation>
    </message>
    <message>
        <source>The branch name &quot;%1&quot; holds &quot;%2&quot;, which a topic name cannot carry; use letters, digits, - or _.</source>
        <translation>Имя филиала «%1» содержит «%2», что недопустимо в имени топика; используйте буквы, цифры, - или _.</translation>
    </message>
    <message>
        <source>&quot;insecure&quot; is one of %1, not &quot;%2&quot;; the link stays off.</source>
        <translation>«insecure» принимает одно из значений %1, а не «%2»; связь не устанавливается.</translation>
    </message>
</context>
<context>
    <name>OperatorStatus</name>
    <message>
        <source>Back to the sent rates</source>
        <translation>Вернуть отправленные курсы</translation>
    </message>
    <message>
        <source>Puts the rates the boards show back into the table</source>
        <translation>Возвращает в таблицу курсы, которые показывают табло</translation>
    </message>
    <message>
        <source>Open Settings to find the boards</source>
        <translation>Открыть настройки и найти табло</translation>
    </message>
    <message>
        <source>Opens Settings on the board list, where Scan finds the boards (Ctrl+S)</source>
        <translation>Открывает настройки на списке табло, где их находит «Поиск» (Ctrl+S)</translation>
    </message>
    <message>
        <source>No rates sent since the program started.</source>
        <translation>С запуска программы курсы не отправлялись.</translation>
    </message>
    <message>
        <source>Rates</source>
        <translation>Курсы</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Яркость</translation>
    </message>
    <message>
        <source>Day mode</source>
        <translation>Дневной режим</translation>
    </message>
    <message>
        <source>Night mode</source>
        <translation>Ночной режим</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выключение</translation>
    </message>
    <message>
        <source>%1 not sent at %2: port %3 could not be opened.</source>
        <translation>%1 — не отправлено в %2: не удалось открыть порт %3.</translation>
    </message>
    <message>
        <source>%1 not sent at %2: no board is enabled.</source>
        <translation>%1 — не отправлено в %2: нет включённых табло.</translation>
    </message>
    <message>
        <source>%1 sent %2 — boards that took it: %3 of %4</source>
        <translation>%1 — отправлено в %2: приняли табло %3 из %4</translation>
    </message>
    <message>
        <source>Sent, no answer expected: %1</source>
        <translation>Отправлено, ответа не ждём: %1</translation>
    </message>
    <message>
        <source>Missed: %1</source>
        <translation>Не получили: %1</translation>
    </message>
    <message>
        <source>The line was lost: plug the adapter in, then repeat.</source>
        <translation>Связь потеряна: подключите адаптер и повторите.</translation>
    </message>
    <message>
        <source>Some rates are shown cut; see the log.</source>
        <translation>Некоторые курсы показаны обрезанными; см. журнал.</translation>
    </message>
    <message>
        <source>Typed but not sent yet (marked): %1</source>
        <translation>Введено, но ещё не отправлено (отмечено): %1</translation>
    </message>
    <message>
        <source>Silent for several checks: %1</source>
        <translation>Не отвечают несколько проверок подряд: %1</translation>
    </message>
    <message>
        <source>No boards are set up yet, so Send reaches nothing. Open Settings and press Scan to find them.</source>
        <translation>Табло ещё не настроены, и отправка никуда не дойдёт. Откройте настройки и нажмите «Поиск», чтобы их найти.</translation>
    </message>
</context>
<context>
    <name>PanelReference</name>
    <message>
        <source>Rates from the reference were not taken: %1</source>
        <translation>Курсы из источника не взяты: %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Rates from reference</source>
        <translation>Курсы из источника</translation>
    </message>
    <message>
        <source>The reference of %1 gives:</source>
        <translation>Источник на %1 даёт:</translation>
    </message>
    <message>
        <source>The reference gives:</source>
        <translation>Источник даёт:</translation>
    </message>
    <message>
        <source>%1

%2

Put these rates into the table? They go to the boards when you send them.</source>
        <translation>%1

%2

Внести эти курсы в таблицу? На табло они попадут, когда вы их отправите.</translation>
    </message>
    <message>
        <source>reference of %1 from %2</source>
        <translation>источник на %1 из %2</translation>
    </message>
    <message>
        <source>reference from %1</source>
        <translation>источник %1</translation>
    </message>
    <message numerus="yes">
        <source>Rates of the reference taken into the rates table: %n currency(ies) changed.</source>
        <translation>
            <numerusform>Курсы источника внесены в таблицу: изменена %n валюта.</numerusform>
            <numerusform>Курсы источника внесены в таблицу: изменены %n валюты.</numerusform>
            <numerusform>Курсы источника внесены в таблицу: изменено %n валют.</numerusform>
        </translation>
    </message>
    <message>
        <source>The reference of %1 changes no rate.</source>
        <translation>Источник на %1 не меняет ни одного курса.</translation>
    </message>
    <message>
        <source>%1 sell: %2 -&gt; %3</source>
        <translation>%1 продажа: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>%1 buy: %2 -&gt; %3</source>
        <translation>%1 покупка: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>Rates of the reference of %1 were not sent: they move further than the rate guard allows (%2). Check them and take them by hand.</source>
        <translation>Курсы источника на %1 не отправлены: они меняются сильнее, чем позволяет проверка курсов (%2). Проверьте их и возьмите вручную.</translation>
    </message>
</context>
<context>
    <name>PublicationHistory</name>
    <message>
        <source>it is not JSON (%1 at byte %2)</source>
        <translation>это не JSON (%1, байт %2)</translation>
    </message>
    <message>
        <source>it holds no list &quot;publications&quot;; it is not a history of publications</source>
        <translation>в нём нет списка «publications»; это не история публикаций</translation>
    </message>
    <message>
        <source>publication %1: %2</source>
        <translation>публикация %1: %2</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>it is not an object</source>
        <translation>это не объект</translation>
    </message>
    <message>
        <source>&quot;time&quot; is not a date and time in ISO 8601</source>
        <translation>«time» не является датой и временем в формате ISO 8601</translation>
    </message>
    <message>
        <source>&quot;versions&quot; is not an object naming at least one branch</source>
        <translation>«versions» не является объектом хотя бы с одним филиалом</translation>
    </message>
    <message>
        <source>the version of %1 is not a whole number from 0 to %2</source>
        <translation>версия филиала %1 не является целым числом от 0 до %2</translation>
    </message>
    <message>
        <source>&quot;rates&quot; is not a list</source>
        <translation>«rates» не является списком</translation>
    </message>
    <message>
        <source>rate %1 is not an object with the texts &quot;currency&quot;, &quot;buy&quot; and &quot;sell&quot;</source>
        <translation>курс %1 не является объектом с текстовыми полями «currency», «buy» и «sell»</translation>
    </message>
    <message>
        <source>%1 cannot be read as a history of publications: %2</source>
        <translation>%1 не удаётся прочитать как историю публикаций: %2</translation>
    </message>
    <message>
        <source>no free name beside it</source>
        <translation>рядом нет свободного имени</translation>
    </message>
    <message>
        <source>%1. It is kept as %2; the next publication starts a new history.</source>
        <translation>%1. Файл сохранён как %2; следующая публикация начнёт новую историю.</translation>
    </message>
    <message>
        <source>%1, which cannot be read, could not be kept aside (%2); it is not written over</source>
        <translation>%1 не удаётся прочитать и не удалось отложить (%2); он не будет перезаписан</translation>
    </message>
    <message>
        <source>%1. It could not be kept aside (%2), so no publication is added to it.</source>
        <translation>%1. Файл не удалось отложить (%2), поэтому публикации в него не добавляются.</translation>
    </message>
    <message>
        <source>&quot;confirmed&quot; is not an object</source>
        <translation>«confirmed» не является объектом</translation>
    </message>
    <message>
        <source>the confirmation of %1 is not a date and time in ISO 8601 for a branch the publication went to</source>
        <translation>подтверждение %1 не является датой и временем в формате ISO 8601 для филиала, которому ушла публикация</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>%1: not confirmed</source>
        <translation>%1: не подтверждено</translation>
    </message>
    <message>
        <source>%1: version %2 on the boards since %3</source>
        <translation>%1: версия %2 на табло с %3</translation>
    </message>
</context>
<context>
    <name>RateImport</name>
    <message>
        <source>longer than %1 characters: &quot;%2&quot;</source>
        <translation>длиннее %1 символов: «%2»</translation>
    </message>
</context>
<context>
    <name>RateboardCli</name>
    <message>
        <source>Offline</source>
        <translation>Нет связи</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>День</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Ночь</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
    <message>
        <source>--config needs a folder</source>
        <translation>для --config нужно указать каталог</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>неизвестный параметр %1</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>не указана команда</translation>
    </message>
    <message>
        <source>--save belongs to scan</source>
        <translation>--save используется только с командой scan</translation>
    </message>
    <message>
        <source>--drop-silent belongs to scan --save</source>
        <translation>--drop-silent относится к scan --save</translation>
    </message>
    <message>
        <source>no such folder: %1</source>
        <translation>каталог не найден: %1</translation>
    </message>
    <message>
        <source>cannot make the lock file in %1; nothing was written</source>
        <translation>не удаётся создать файл блокировки в %1; ничего не записано</translation>
    </message>
    <message>
        <source>wrong arguments for %1</source>
        <translation>неверные аргументы для %1</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>неизвестная команда %1</translation>
    </message>
    <message>
        <source>the mode is day, night or off, not %1</source>
        <translation>режим должен быть day, night или off, а не %1</translation>
    </message>
    <message>
        <source>a brightness level is a number from %1 to %2</source>
        <translation>уровень яркости — число от %1 до %2</translation>
    </message>
    <message>
        <source>%1 (address %2): %3, %4, %5 digits</source>
        <translation>%1 (адрес %2): %3, %4, разрядов: %5</translation>
    </message>
    <message>
        <source>%1 (address %2): no answer</source>
        <translation>%1 (адрес %2): нет ответа</translation>
    </message>
    <message>
        <source>address %1: %2, %3, %4 digits</source>
        <translation>адрес %1: %2, %3, разрядов: %4</translation>
    </message>
    <message>
        <source>No board answered.</source>
        <translation>Ни одно табло не ответило.</translation>
    </message>
    <message>
        <source>Saved %1 boards.</source>
        <translation>Сохранено табло: %1.</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>стандартный ввод</translation>
    </message>
    <message>
        <source>%1, line %2: %3; nothing was stored</source>
        <translation>%1, строка %2: %3; ничего не сохранено</translation>
    </message>
    <message>
        <source>%1 holds no rates; nothing was stored</source>
        <translation>%1 не содержит курсов; ничего не сохранено</translation>
    </message>
    <message>
        <source>%1: buy %2, sell %3</source>
        <translation>%1: покупка %2, продажа %3</translation>
    </message>
    <message>
        <source>Stored %1 rates from %2.</source>
        <translation>Сохранено курсов: %1 (источник: %2).</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>для %1 нужно указать значение</translation>
    </message>
    <message>
        <source>publish needs --branch NAME or --all LIST</source>
        <translation>для publish нужно указать --branch NAME или --all LIST</translation>
    </message>
    <message>
        <source>--branch and --all belong to publish</source>
        <translation>--branch и --all используются только с командой publish</translation>
    </message>
    <message>
        <source>publish takes either --branch or --all</source>
        <translation>для publish укажите только один из параметров: --branch или --all</translation>
    </message>
    <message>
        <source>--yes belongs to follow</source>
        <translation>--yes используется только с командой follow</translation>
    </message>
    <message>
        <source>%1, line %2: %3; nothing was published</source>
        <translation>%1, строка %2: %3; ничего не опубликовано</translation>
    </message>
    <message>
        <source>%1 holds no rates; nothing was published</source>
        <translation>%1 не содержит курсов; ничего не опубликовано</translation>
    </message>
    <message>
        <source>main.ini in %1 names no head office: set broker and branch in its group [Office]</source>
        <translation>в main.ini в каталоге %1 не указан головной офис: задайте broker и branch в его группе [Office]</translation>
    </message>
    <message>
        <source>main.ini asks to confirm every version (apply=confirm), and follow has nobody to ask; give --yes to send every newer version unasked, or set apply=auto</source>
        <translation>main.ini требует подтверждать каждую версию (apply=confirm), а команде follow некого спросить; укажите --yes, чтобы отправлять каждую новую версию без подтверждения, или задайте apply=auto</translation>
    </message>
    <message>
        <source>cannot catch SIGINT and SIGTERM; not following</source>
        <translation>не удаётся перехватить SIGINT и SIGTERM; курсы головного офиса не отслеживаются</translation>
    </message>
    <message>
        <source>Stopped following the head office.</source>
        <translation>Отслеживание курсов головного офиса остановлено.</translation>
    </message>
    <message>
        <source>%1; nothing was written. A panel writes its own rates back when it closes: close it first.</source>
        <translation>%1; ничего не записано. Панель при закрытии записывает свои курсы обратно: сначала закройте её.</translation>
    </message>
    <message>
        <source>%1, line %2: the input goes on past %3 bytes, more than any rate file holds (the line begins &quot;%4&quot;); nothing was published</source>
        <translation>%1, строка %2: ввод продолжается дальше %3 байт — больше, чем бывает в любом файле курсов (строка начинается с «%4»); ничего не опубликовано</translation>
    </message>
    <message>
        <source>%1, line %2: the input goes on past %3 bytes, more than any rate file holds (the line begins &quot;%4&quot;); nothing was stored</source>
        <translation>%1, строка %2: ввод продолжается дальше %3 байт — больше, чем бывает в любом файле курсов (строка начинается с «%4»); ничего не сохранено</translation>
    </message>
    <message>
        <source>%1, line %2: the sell rate of %3 moves from %4 to %5, more than %6 %</source>
        <translation>%1, строка %2: курс продажи %3 меняется с %4 на %5, больше чем на %6 %</translation>
    </message>
    <message>
        <source>%1, line %2: the buy rate of %3 moves from %4 to %5, more than %6 %</source>
        <translation>%1, строка %2: курс покупки %3 меняется с %4 на %5, больше чем на %6 %</translation>
    </message>
    <message>
        <source>nothing was published: check the rates, or give --force to publish them as they are ([RateGuard] maxChangePercent in main.ini sets the share, 0 turns the guard off)</source>
        <translation>ничего не опубликовано: проверьте курсы или укажите --force, чтобы опубликовать их как есть (допустимую долю задаёт maxChangePercent в группе [RateGuard] файла main.ini, 0 отключает проверку)</translation>
    </message>
    <message>
        <source>nothing was stored: check the rates, or give --force to store them as they are ([RateGuard] maxChangePercent in main.ini sets the share, 0 turns the guard off)</source>
        <translation>ничего не сохранено: проверьте курсы или укажите --force, чтобы сохранить их как есть (допустимую долю задаёт maxChangePercent в группе [RateGuard] файла main.ini, 0 отключает проверку)</translation>
    </message>
    <message>
        <source>%1; nothing was published</source>
        <translation>%1; ничего не опубликовано</translation>
    </message>
    <message>
        <source>the board list could not be saved in %1: %2; every file is as it was</source>
        <translation>список табло не удалось сохранить в %1: %2; все файлы остались прежними</translation>
    </message>
    <message>
        <source>the rates could not be saved in %1: %2; main.ini is as it was</source>
        <translation>курсы не удалось сохранить в %1: %2; main.ini остался прежним</translation>
    </message>
    <message>
        <source>the rates sent are not noted as the ones the boards took, which the rate check of the panel compares with: %1</source>
        <translation>отправленные курсы не записаны как принятые табло, с которыми сравнивает проверка курсов панели: %1</translation>
    </message>
    <message>
        <source>%1 takes a day YYYY-MM-DD, not &quot;%2&quot;</source>
        <translation>для %1 нужен день ГГГГ-ММ-ДД, а не «%2»</translation>
    </message>
    <message>
        <source>journal takes verify [--from DAY], at &quot;YYYY-MM-DD HH:MM[:SS]&quot; or export [--from DAY] [--to DAY]</source>
        <translation>journal принимает verify [--from ДЕНЬ], at «ГГГГ-ММ-ДД ЧЧ:ММ[:СС]» или export [--from ДЕНЬ] [--to ДЕНЬ]</translation>
    </message>
    <message>
        <source>%1: written without digests (by an earlier version); not checked</source>
        <translation>%1: записан без контрольных сумм (прежней версией); не проверяется</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, строка %2</translation>
    </message>
    <message>
        <source>the journal is not whole: %1: %2</source>
        <translation>журнал нарушен: %1: %2</translation>
    </message>
    <message>
        <source>there is no journal in %1</source>
        <translation>в %1 нет журнала</translation>
    </message>
    <message>
        <source>The journal is whole: %1 files, %2 lines.</source>
        <translation>Журнал цел: файлов: %1, строк: %2.</translation>
    </message>
    <message>
        <source>Last digest: %1</source>
        <translation>Последняя контрольная сумма: %1</translation>
    </message>
    <message>
        <source>journal at takes &quot;YYYY-MM-DD HH:MM[:SS]&quot;, not &quot;%1&quot;</source>
        <translation>для journal at нужно «ГГГГ-ММ-ДД ЧЧ:ММ[:СС]», а не «%1»</translation>
    </message>
    <message>
        <source>%1 (address %2): no rates taken before %3</source>
        <translation>%1 (адрес %2): до %3 курсы не принимало</translation>
    </message>
    <message>
        <source>%1 %2 / %3</source>
        <translation>%1 %2 / %3</translation>
    </message>
    <message>
        <source>%1 (address %2): since %3, %4 by %5, %6: %7</source>
        <translation>%1 (адрес %2): с %3, %4, пользователь %5, %6: %7</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестен</translation>
    </message>
    <message>
        <source>import of %1</source>
        <translation>импорт из %1</translation>
    </message>
    <message>
        <source>usage: rateboard-cli [--config DIR] COMMAND [ARGUMENTS]

Works on the configuration of the panel in DIR (main.ini and devices/),
by default the current folder.

Commands that talk to the boards:
  send                    send the stored rates to every enabled board,
                          and the date and time to clocks
  mode day|night|off      switch every enabled board
  brightness [DAY NIGHT]  send the day and night brightness (levels 0 to 10);
                          without arguments the levels stored by the panel
  status                  ask every listed board for its kind, mode and digits
  scan [--save [--drop-silent]]
                          ask addresses 0 to 31 and print the boards that
                          answer; --save takes them into the board list (a
                          listed board keeps its set-up), where listed boards
                          that did not answer stay unless --drop-silent
Commands on the rates:
  rates                   print the rates as CSV: currency,buy,sell
  set-rate CUR BUY SELL   store the buy and sell rate of one currency
  import [--force] FILE|-
                          store the rates of a CSV file (or standard input),
                          one line per currency: currency,buy,sell; fields
                          may be quoted or separated by semicolons. One bad
                          line stores nothing, nor does a rate that moves
                          further from the stored one than [RateGuard]
                          maxChangePercent of main.ini allows (default 10),
                          unless --force is given
  fetch [--dry-run] [--force] [--from URL|FILE]
                          take the rates from the reference of [Reference]
                          in main.ini (or the address or file given) under
                          the margins and rounding of [ReferenceRules]:
                          prints old -&gt; new for every rate it changes and
                          stores them as import does; --dry-run stores
                          nothing. A stale, unreachable, broken or larger
                          than 1048576 bytes feed stores nothing
The journal (journal/ of the folder):
  journal verify [--from DAY]
                          check that no line was edited, inserted or
                          removed; ends with 1 and names the first line
                          that is not whole
  journal at &quot;YYYY-MM-DD HH:MM[:SS]&quot;
                          the rates every board showed at that moment,
                          since when and where they came from
  journal export [--from DAY] [--to DAY]
                          every board&apos;s rates of each send as CSV: time,
                          board,address,currency,buy,sell,source,user,outcome
Following the head office ([Office] in main.ini):
  follow [--yes]          take every newer version of this branch&apos;s rates,
                          send it to the boards and report back, until
                          SIGINT or SIGTERM; with apply=confirm only with
                          --yes, which sends every version unasked
Commands of a head office (broker, ca and credentials of the group
&quot;Office&quot; of main.ini):
  publish [--force] --branch NAME FILE|-
                          publish the rates of a CSV file (as import reads
                          and guards it) to the branch, with a version one
                          above the newest the broker or this folder knows,
                          at most 9007199254740991
  publish [--force] --all LIST FILE|-
                          the same to every branch named in the file LIST,
                          one name a line (# starts a comment)
  offices                 print per branch the version published, the
                          version applied, when, and the boards that failed

A rate has at most five digits and one decimal separator, not in front and
not after the fifth digit; a full stop is stored as the decimal comma.
A rate file and a branch list hold at most 1048576 bytes and 1024 characters
a line.
Commands that write the configuration refuse while a panel runs on DIR.
The log entries go to standard output, errors to standard error.

Exit codes:
  0  success
  1  a board failed: it did not answer its first try (send, mode,
     brightness), did not answer at all (status), or no board answered (scan)
  2  the port could not be opened, or the line was lost
  3  bad usage or bad input (unknown command, bad rate, bad line of a file,
     input too large, a rate the guard refuses, no version left for a branch)
  4  the configuration was not written: another program holds the folder&apos;s
     lock, or the files could not be saved; nothing was published
  5  the broker could not be reached, refused the login, or did not
     acknowledge the publication
offices ends with 1 when a branch has not applied the version published
last, or one of its boards did not take it.
</source>
        <translation>использование: rateboard-cli [--config DIR] КОМАНДА [АРГУМЕНТЫ]

Работает с конфигурацией панели в каталоге DIR (main.ini и devices/),
по умолчанию — в текущем каталоге.

Команды обмена с табло:
  send                    отправить сохранённые курсы на все включённые табло,
                          а дату и время — на часы
  mode day|night|off      переключить режим всех включённых табло
  brightness [DAY NIGHT]  отправить дневную и ночную яркость (уровни от 0 до 10);
                          без аргументов — уровни, сохранённые панелью
  status                  запросить у каждого табло из списка тип, режим и разряды
  scan [--save [--drop-silent]]
                          опросить адреса от 0 до 31 и вывести ответившие табло;
                          --save вносит их в список табло (табло из списка
                          сохраняет свою настройку), а не ответившие табло
                          из списка остаются, если не задан --drop-silent
Команды для курсов:
  rates                   вывести курсы в формате CSV: валюта,покупка,продажа
  set-rate CUR BUY SELL   сохранить курс покупки и продажи одной валюты
  import [--force] FILE|-
                          сохранить курсы из файла CSV (или стандартного ввода),
                          по одной строке на валюту: валюта,покупка,продажа; поля
                          могут быть в кавычках или разделены точкой с запятой.
                          При одной ошибочной строке ничего не сохраняется,
                          как и при курсе, который отличается от сохранённого
                          больше, чем позволяет maxChangePercent в [RateGuard]
                          файла main.ini (по умолчанию 10), если не указан --force
  fetch [--dry-run] [--force] [--from URL|FILE]
                          взять курсы из источника [Reference] файла main.ini
                          (или из указанного адреса или файла) с наценками и
                          округлением [ReferenceRules]: выводит старое -&gt; новое
                          для каждого изменённого курса и сохраняет их, как
                          import; с --dry-run ничего не сохраняет. Устаревший,
                          недоступный, испорченный или больший 1048576 байт
                          источник ничего не сохраняет
Журнал (journal/ в каталоге):
  journal verify [--from ДЕНЬ]
                          проверить, что ни одна строка не изменена, не вставлена
                          и не удалена; завершается с 1 и называет первую
                          нарушенную строку
  journal at &quot;ГГГГ-ММ-ДД ЧЧ:ММ[:СС]&quot;
                          курсы, которые показывало каждое табло в этот момент,
                          с какого времени и откуда они взяты
  journal export [--from ДЕНЬ] [--to ДЕНЬ]
                          курсы каждого табло при каждой отправке в CSV: time,
                          board,address,currency,buy,sell,source,user,outcome
Получение курсов от головного офиса ([Office] в main.ini):
  follow [--yes]          принимать каждую новую версию курсов этого филиала,
                          отправлять её на табло и сообщать о результате, пока
                          не придёт SIGINT или SIGTERM; при apply=confirm —
                          только с --yes, при котором каждая версия
                          отправляется без подтверждения
Команды головного офиса (broker, ca и credentials из группы
«Office» в main.ini):
  publish [--force] --branch NAME FILE|-
                          опубликовать для филиала курсы из файла CSV (в том же
                          формате и с той же проверкой, что и для import) с версией
                          на единицу больше самой новой, известной брокеру или
                          этому каталогу, но не больше 9007199254740991
  publish [--force] --all LIST FILE|-
                          то же для каждого филиала из файла LIST,
                          по одному имени в строке (# начинает комментарий)
  offices                 вывести для каждого филиала опубликованную версию,
                          применённую версию, время применения и табло,
                          на которых произошла ошибка

Курс содержит не более пяти цифр и один десятичный разделитель, не в начале
и не после пятой цифры; точка сохраняется как десятичная запятая.
Файл курсов и список филиалов содержат не более 1048576 байт и не более 1024
символов в строке.
Команды, записывающие конфигурацию, не выполняются, пока в DIR работает панель.
Записи журнала выводятся в стандартный вывод, ошибки — в стандартный поток ошибок.

Коды завершения:
  0  успешно
  1  ошибка табло: оно не ответило с первой попытки (send, mode,
     brightness), не ответило совсем (status) или не ответило ни одно табло (scan)
  2  не удалось открыть порт или связь была потеряна
  3  неверный вызов или неверные данные (неизвестная команда, неверный курс,
     неверная строка файла, слишком большой ввод, курс, отклонённый проверкой,
     для филиала не осталось версий)
  4  конфигурация не записана: блокировку каталога держит другая программа
     или файлы не удалось сохранить; ничего не опубликовано
  5  не удалось связаться с брокером, брокер отклонил вход или не подтвердил
     публикацию
offices завершается с кодом 1, если филиал не применил последнюю опубликованную
версию или одно из его табло её не приняло.
</translation>
    </message>
    <message>
        <source>--force belongs to import, publish and fetch</source>
        <translation>--force используется только с командами import, publish и fetch</translation>
    </message>
    <message>
        <source>--dry-run belongs to fetch</source>
        <translation>--dry-run используется только с командой fetch</translation>
    </message>
    <message>
        <source>--from belongs to fetch and journal</source>
        <translation>--from используется только с командами fetch и journal</translation>
    </message>
    <message>
        <source>--to belongs to journal</source>
        <translation>--to используется только с командой journal</translation>
    </message>
    <message>
        <source>%1; nothing was stored</source>
        <translation>%1; ничего не сохранено</translation>
    </message>
    <message>
        <source>%1: the sell rate of %2 moves from %3 to %4, more than %5 %</source>
        <translation>%1: курс продажи %2 меняется с %3 на %4, больше чем на %5 %</translation>
    </message>
    <message>
        <source>%1: the buy rate of %2 moves from %3 to %4, more than %5 %</source>
        <translation>%1: курс покупки %2 меняется с %3 на %4, больше чем на %5 %</translation>
    </message>
    <message>
        <source>nothing was stored: check the reference and the rules, or give --force to store the rates as they are ([RateGuard] maxChangePercent in main.ini sets the share, 0 turns the guard off)</source>
        <translation>ничего не сохранено: проверьте источник и правила или укажите --force, чтобы сохранить курсы как есть (допустимую долю задаёт maxChangePercent в группе [RateGuard] файла main.ini, 0 отключает проверку)</translation>
    </message>
    <message>
        <source>no reference to fetch: give --from, or set url= and format= in the group [Reference] of main.ini</source>
        <translation>источник курсов не задан: укажите --from или задайте url= и format= в группе [Reference] файла main.ini</translation>
    </message>
    <message>
        <source>[Reference] format= in main.ini is &quot;%1&quot;, not one of %2</source>
        <translation>format= в группе [Reference] файла main.ini — «%1», а не одно из: %2</translation>
    </message>
    <message>
        <source>the group [ReferenceRules] of main.ini holds no usable rules; nothing was stored</source>
        <translation>в группе [ReferenceRules] файла main.ini нет пригодных правил; ничего не сохранено</translation>
    </message>
    <message>
        <source>the reference from %1 cannot be used: %2; nothing was stored</source>
        <translation>источник %1 нельзя использовать: %2; ничего не сохранено</translation>
    </message>
    <message>
        <source>Reference of %1 from %2.</source>
        <translation>Курсы источника на %1 из %2.</translation>
    </message>
    <message>
        <source>Nothing was stored (--dry-run).</source>
        <translation>Ничего не сохранено (--dry-run).</translation>
    </message>
    <message>
        <source>reference of %1 from %2</source>
        <translation>источник на %1 из %2</translation>
    </message>
    <message>
        <source>reference from %1</source>
        <translation>источник %1</translation>
    </message>
</context>
<context>
    <name>RatesMessage</name>
    <message>
        <source>&quot;rates&quot; is not a list</source>
        <translation>«rates» не является списком</translation>
    </message>
    <message>
        <source>rate %1 is not an object with the texts &quot;currency&quot;, &quot;buy&quot; and &quot;sell&quot;</source>
        <translation>курс %1 не является объектом с текстовыми полями «currency», «buy» и «sell»</translation>
    </message>
    <message>
        <source>rate %1 names no currency</source>
        <translation>в курсе %1 не указана валюта</translation>
    </message>
    <message>
        <source>the currency %1 is given twice</source>
        <translation>валюта %1 указана дважды</translation>
    </message>
    <message>
        <source>%1 %2 &quot;%3&quot;: %4</source>
        <translation>%1 %2 «%3»: %4</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>покупка</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>продажа</translation>
    </message>
</context>
<context>
    <name>ReferenceFeed</name>
    <message>
        <source>&quot;%1&quot; is not a currency code</source>
        <translation>«%1» — не код валюты</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 указана дважды</translation>
    </message>
    <message>
        <source>the rate of %1 is &quot;%2&quot;, not a number above 0</source>
        <translation>курс %1 — «%2», а не число больше 0</translation>
    </message>
    <message>
        <source>the nominal of %1 is &quot;%2&quot;, not a whole number above 0</source>
        <translation>номинал %1 — «%2», а не целое число больше 0</translation>
    </message>
    <message>
        <source>the feed holds no rates</source>
        <translation>в источнике нет курсов</translation>
    </message>
    <message>
        <source>the XML cannot be read (line %1: %2)</source>
        <translation>XML не читается (строка %1: %2)</translation>
    </message>
    <message>
        <source>the feed names no valid date (ValCurs Date)</source>
        <translation>в источнике нет правильной даты (ValCurs Date)</translation>
    </message>
    <message>
        <source>the feed holds more than one day</source>
        <translation>в источнике курсы больше чем за один день</translation>
    </message>
    <message>
        <source>the feed names no valid date (Cube time)</source>
        <translation>в источнике нет правильной даты (Cube time)</translation>
    </message>
    <message>
        <source>the JSON cannot be read (at byte %1: %2)</source>
        <translation>JSON не читается (байт %1: %2)</translation>
    </message>
    <message>
        <source>the JSON is not a list of currencies</source>
        <translation>JSON — не список валют</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is &quot;%2&quot;, not a date</source>
        <translation>«%1» — «%2», а не дата</translation>
    </message>
    <message>
        <source>line %1 is not &quot;currency,rate&quot;</source>
        <translation>строка %1 не в виде «валюта,курс»</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>the feed is larger than %1 bytes</source>
        <translation>источник больше %1 байт</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no feed format</source>
        <translation>«%1» — не формат источника</translation>
    </message>
    <message>
        <source>the feed is for %1, %2 days ago, more than the %3 days [Reference] maxAgeDays allows</source>
        <translation>курсы источника на %1, %2 дн. назад — больше %3 дн., допускаемых maxAgeDays в [Reference]</translation>
    </message>
    <message>
        <source>the feed is for %1, %2 days ahead, more than the %3 days [Reference] maxAgeDays allows</source>
        <translation>курсы источника на %1, на %2 дн. вперёд — больше %3 дн., допускаемых maxAgeDays в [Reference]</translation>
    </message>
</context>
<context>
    <name>ReferenceFetch</name>
    <message>
        <source>there is no file %1</source>
        <translation>файла %1 нет</translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 — не обычный файл</translation>
    </message>
    <message>
        <source>%1 is larger than %2 bytes</source>
        <translation>%1 больше %2 байт</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1 sends more than %2 bytes</source>
        <translation>%1 присылает больше %2 байт</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 s</source>
        <translation>%1 не ответил за %2 с</translation>
    </message>
    <message>
        <source>%1 answered %2 %3</source>
        <translation>%1 ответил %2 %3</translation>
    </message>
    <message>
        <source>cannot fetch %1: %2</source>
        <translation>не удаётся загрузить %1: %2</translation>
    </message>
</context>
<context>
    <name>ReferenceRates</name>
    <message>
        <source>too large to compute</source>
        <translation>слишком велик для расчёта</translation>
    </message>
    <message>
        <source>the rate %1 of %2 is not one a board can show (%3)</source>
        <translation>курс %1 для %2 табло показать не может (%3)</translation>
    </message>
    <message>
        <source>not above 0</source>
        <translation>не больше 0</translation>
    </message>
</context>
<context>
    <name>ReferenceSettings</name>
    <message>
        <source>not a whole number of units above 0</source>
        <translation>не целое число единиц больше 0</translation>
    </message>
    <message>
        <source>not above 0</source>
        <translation>не больше 0</translation>
    </message>
    <message>
        <source>below 0</source>
        <translation>меньше 0</translation>
    </message>
    <message>
        <source>100 % or more, which leaves no buy rate</source>
        <translation>100 % или больше — курса покупки не остаётся</translation>
    </message>
    <message>
        <source>The rule &quot;%1\%2&quot; of the group &quot;ReferenceRules&quot; in &quot;%3&quot; is not one of %4; the rates of %1 are not taken from the reference.</source>
        <translation>Правило «%1\%2» группы «ReferenceRules» в «%3» — не одно из: %4; курсы %1 из источника не берутся.</translation>
    </message>
    <message>
        <source>not a number</source>
        <translation>не число</translation>
    </message>
    <message>
        <source>The rule &quot;%1\%2&quot; of the group &quot;ReferenceRules&quot; in &quot;%3&quot; is &quot;%4&quot;, %5; the rates of %1 are not taken from the reference.</source>
        <translation>Правило «%1\%2» группы «ReferenceRules» в «%3» — «%4», %5; курсы %1 из источника не берутся.</translation>
    </message>
    <message>
        <source>&quot;times&quot; of the group &quot;Reference&quot; in &quot;%1&quot; holds &quot;%2&quot;, which is not a time HH:MM; the rates are fetched at the other times only.</source>
        <translation>«times» группы «Reference» в «%1» содержит «%2» — это не время ЧЧ:ММ; курсы загружаются только в остальное время.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; of the group &quot;Reference&quot; in &quot;%2&quot; is &quot;%3&quot;, not a number of %4; %5 is used.</source>
        <translation>«%1» группы «Reference» в «%2» — «%3», а не число (%4); используется %5.</translation>
    </message>
    <message>
        <source>&quot;format&quot; of the group &quot;Reference&quot; in &quot;%1&quot; is &quot;%2&quot;, which is not one of %3; no rates are taken from the reference.</source>
        <translation>«format» группы «Reference» в «%1» — «%2», а не одно из: %3; курсы из источника не берутся.</translation>
    </message>
    <message>
        <source>days</source>
        <translation>дни</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>секунды</translation>
    </message>
    <message>
        <source>The group &quot;ReferenceRules&quot; in &quot;%1&quot; has rules for &quot;%2&quot;, which is not in the currency list; they are not used.</source>
        <translation>В группе «ReferenceRules» в «%1» есть правила для «%2», которой нет в списке валют; они не используются.</translation>
    </message>
</context>
<context>
    <name>ReferenceUpdate</name>
    <message>
        <source>No reference is set up: main.ini needs url= and format= in the group [Reference] and the office&apos;s rules in [ReferenceRules].</source>
        <translation>Источник курсов не настроен: в main.ini нужны url= и format= в группе [Reference] и правила офиса в [ReferenceRules].</translation>
    </message>
    <message>
        <source>The rates of the reference from %1 cannot be used: %2.</source>
        <translation>Курсы источника %1 нельзя использовать: %2.</translation>
    </message>
    <message>
        <source>%1: buy %2 -&gt; %3, sell %4 -&gt; %5</source>
        <translation>%1: покупка %2 -&gt; %3, продажа %4 -&gt; %5</translation>
    </message>
    <message>
        <source>%1: not in the reference; its rates stay as they are</source>
        <translation>%1: нет в справочных курсах; её курсы остаются прежними</translation>
    </message>
    <message>
        <source>The rates are those of the reference already.</source>
        <translation>Курсы уже совпадают со справочными.</translation>
    </message>
</context>
<context>
    <name>SerialLink</name>
    <message>
        <source>Line noise: %1 bytes that no board was asked for; answers on this line cannot be trusted.</source>
        <translation>Помехи на линии: %1 байт, которых не запрашивало ни одно табло; ответам на этой линии нельзя доверять.</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>List of all found devices</source>
        <translation>Список всех найденных табло</translation>
    </message>
    <message>
        <source>List of available ports</source>
        <translation>Список доступных портов</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Address: %1/%2</source>
        <translation>Адрес: %1/%2</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>You must have only one device connected!
If unsure - press &quot;No.&quot;
Continue?</source>
        <translation>Должно быть подключено только одно табло!
Если не уверены, нажмите «Нет».
Продолжить?</translation>
    </message>
    <message>
        <source>Successful!</source>
        <translation>Успешно!</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>No devices selected!</source>
        <translation>Не выбрано ни одного табло!</translation>
    </message>
    <message>
        <source>No Answer!</source>
        <translation>Нет ответа!</translation>
    </message>
    <message>
        <source>%1 (not connected)</source>
        <translation>%1 (не подключён)</translation>
    </message>
    <message numerus="yes">
        <source>%n listed board(s) did not answer the scan: %1.
Remove them from the list?</source>
        <translation>
            <numerusform>%n табло из списка не ответило при поиске: %1.
Удалить их из списка?</numerusform>
            <numerusform>%n табло из списка не ответили при поиске: %1.
Удалить их из списка?</numerusform>
            <numerusform>%n табло из списка не ответили при поиске: %1.
Удалить их из списка?</numerusform>
        </translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not started: another operation is using the line.</source>
        <translation>&quot;%1&quot; не запущено: линию занимает другая операция.</translation>
    </message>
    <message>
        <source>Force Address</source>
        <translation>Назначить адрес</translation>
    </message>
    <message>
        <source>Change Address</source>
        <translation>Сменить адрес</translation>
    </message>
    <message>
        <source>The new address %1 of &quot;%2&quot; could not be saved (%3); save the settings with OK.</source>
        <translation>Новый адрес %1 табло «%2» не удалось сохранить (%3); сохраните настройки кнопкой OK.</translation>
    </message>
    <message>
        <source>There is no port %1 on this computer: plug the adapter in and choose its port in the list, or type its path.</source>
        <translation>Порта %1 на этом компьютере нет: подключите адаптер и выберите его порт в списке или введите путь к нему.</translation>
    </message>
    <message>
        <source>No board answered the scan.</source>
        <translation>Ни одно табло не ответило при поиске.</translation>
    </message>
    <message>
        <source>Found: %1.</source>
        <translation>Найдены: %1.</translation>
    </message>
    <message>
        <source>Did not answer: %1.</source>
        <translation>Не ответили: %1.</translation>
    </message>
    <message>
        <source>the board list</source>
        <translation>списке табло</translation>
    </message>
    <message>
        <source>the currencies</source>
        <translation>валютах</translation>
    </message>
    <message>
        <source>the port</source>
        <translation>порте</translation>
    </message>
    <message>
        <source>the switching times</source>
        <translation>времени переключения</translation>
    </message>
    <message>
        <source>the brightness</source>
        <translation>яркости</translation>
    </message>
    <message>
        <source>the tries</source>
        <translation>числе попыток</translation>
    </message>
    <message>
        <source>Discard the changes to %1?</source>
        <translation>Сбросить изменения в %1?</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Сбросить</translation>
    </message>
    <message>
        <source>&amp;Keep editing</source>
        <translation>&amp;Продолжить правку</translation>
    </message>
    <message>
        <source>%1 now answers at address %2.</source>
        <translation>%1 теперь отвечает по адресу %2.</translation>
    </message>
    <message>
        <source>%1 did not answer; it keeps address %2.</source>
        <translation>%1 не ответило; адрес остаётся %2.</translation>
    </message>
    <message>
        <source>Day %1, night %2.</source>
        <translation>День %1, ночь %2.</translation>
    </message>
</context>
<context>
    <name>SettingsStorage</name>
    <message>
        <source>&quot;%1&quot; has lines that cannot be read; they were skipped. No copy of the original could be kept, so the next save leaves them out.</source>
        <translation>В «%1» есть строки, которые не удаётся прочитать; они пропущены. Сохранить копию исходного файла не удалось, поэтому при следующем сохранении они будут утеряны.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has lines that cannot be read; they were skipped. The original is kept as &quot;%2&quot;, and the next save writes a clean file.</source>
        <translation>В «%1» есть строки, которые не удаётся прочитать; они пропущены. Исходный файл сохранён как «%2», при следующем сохранении будет записан исправленный файл.</translation>
    </message>
    <message>
        <source>The number of entries of the list &quot;%1&quot; in &quot;%2&quot; cannot be read (&quot;%3&quot;); the %4 entries found were read.</source>
        <translation>Не удаётся прочитать количество записей списка «%1» в «%2» («%3»); прочитаны найденные записи: %4.</translation>
    </message>
    <message>
        <source>The list &quot;%1&quot; in &quot;%2&quot; claims %3 entries; %4 were read, since at most %5 are kept.</source>
        <translation>В списке «%1» в «%2» указано записей: %3; прочитано: %4, так как хранится не более %5.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; of display &quot;%2&quot; has lines that cannot be read; they were skipped. No copy of the original could be kept.</source>
        <translation>В файле «%1» табло «%2» есть строки, которые не удаётся прочитать; они пропущены. Сохранить копию исходного файла не удалось.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; of display &quot;%2&quot; has lines that cannot be read; they were skipped. The original is kept as &quot;%3&quot;.</source>
        <translation>В файле «%1» табло «%2» есть строки, которые не удаётся прочитать; они пропущены. Исходный файл сохранён как «%3».</translation>
    </message>
    <message>
        <source>The number of currencies in the file &quot;%1&quot; of display &quot;%2&quot; cannot be read (&quot;%3&quot;); the %4 entries found were read.</source>
        <translation>Не удаётся прочитать количество валют в файле «%1» табло «%2» («%3»); прочитаны найденные записи: %4.</translation>
    </message>
    <message numerus="yes">
        <source>%n display(s) listed more currencies than a display can show (%1); only that many were loaded: %2</source>
        <translation>
            <numerusform>В %n табло указано больше валют, чем может показать табло (%1); загружено только столько: %2</numerusform>
            <numerusform>В %n табло указано больше валют, чем может показать табло (%1); загружено только столько: %2</numerusform>
            <numerusform>В %n табло указано больше валют, чем может показать табло (%1); загружено только столько: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>The key &quot;%1&quot; in &quot;%2&quot; is &quot;%3&quot;, which is not one of %4; the default &quot;%5&quot; is used.</source>
        <translation>Ключ «%1» в «%2» имеет значение «%3», а допустимы только %4; используется значение по умолчанию «%5».</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>не удаётся создать каталог %1</translation>
    </message>
    <message>
        <source>cannot remove %1, the file of a display no longer listed</source>
        <translation>не удаётся удалить %1, файл табло, которого больше нет в списке</translation>
    </message>
    <message>
        <source>&quot;maxChangePercent&quot; of the group &quot;RateGuard&quot; in &quot;%1&quot; is &quot;%2&quot;, which is not a share in percent written as a plain number (such as 10 or 2,5); it is read as %3 %, the default.</source>
        <translation>«maxChangePercent» группы «RateGuard» в «%1» равен «%2», а это не доля в процентах, записанная простым числом (например, 10 или 2,5); используется значение по умолчанию %3 %.</translation>
    </message>
    <message>
        <source>&quot;intervalSeconds&quot; of the group &quot;Watch&quot; in &quot;%1&quot; is &quot;%2&quot;, which is not a number of seconds from 0 to %3; it is read as %4, the default.</source>
        <translation>«intervalSeconds» группы «Watch» в «%1» равен «%2», а это не число секунд от 0 до %3; используется значение по умолчанию %4.</translation>
    </message>
</context>
<context>
    <name>StagedFiles</name>
    <message>
        <source>cannot replace %1: it is not a file this program may write</source>
        <translation>не удаётся заменить %1: это не файл, который программа может записывать</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>cannot clear the staging file %1</source>
        <translation>не удаётся удалить промежуточный файл %1</translation>
    </message>
    <message>
        <source>cannot clear %1</source>
        <translation>не удаётся удалить %1</translation>
    </message>
</context>
<context>
    <name>StatusMessage</name>
    <message>
        <source>&quot;boards&quot; is not a list</source>
        <translation>«boards» не является списком</translation>
    </message>
    <message>
        <source>&quot;olderRates&quot; is not a whole number from 0 to %1</source>
        <translation>«olderRates» не является целым числом от 0 до %1</translation>
    </message>
    <message>
        <source>board %1 has a name no display can have (empty, a path, a control character or more than %2 characters)</source>
        <translation>у табло %1 имя, которого не может быть у табло (пустое, путь, управляющий символ или длиннее %2 символов)</translation>
    </message>
    <message>
        <source>board %1 is not an object with a text &quot;name&quot;, an address from 0 to %2, a true or false &quot;ok&quot; and, if given, a true or false &quot;answerExpected&quot;</source>
        <translation>табло %1 — не объект с текстом «name», адресом от 0 до %2, значением true или false в «ok» и, если есть, значением true или false в «answerExpected»</translation>
    </message>
    <message>
        <source>&quot;silentBoards&quot; is not a list</source>
        <translation>«silentBoards» — не список</translation>
    </message>
    <message>
        <source>silent board %1 is not an object with the name of a display and an address from 0 to %2</source>
        <translation>молчащее табло %1 — не объект с именем табло и адресом от 0 до %2</translation>
    </message>
    <message>
        <source>&quot;tookEffect&quot; is not a date and time in ISO 8601</source>
        <translation>«tookEffect» не является датой и временем в формате ISO 8601</translation>
    </message>
</context>
<context>
    <name>UnsentRateMarks</name>
    <message>
        <source>Not sent yet; the boards show this field blank.</source>
        <translation>Ещё не отправлено; на табло это поле пустое.</translation>
    </message>
    <message>
        <source>Not sent yet; the boards show %1.</source>
        <translation>Ещё не отправлено; на табло %1.</translation>
    </message>
</context>
<context>
    <name>WorkingFolder</name>
    <message>
        <source>--config needs a folder</source>
        <translation>для --config нужно указать каталог</translation>
    </message>
    <message>
        <source>unknown argument %1</source>
        <translation>неизвестный аргумент %1</translation>
    </message>
    <message>
        <source>The system names no configuration folder for this user.</source>
        <translation>Система не указывает каталог настроек для этого пользователя.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Каталог %1 не существует.</translation>
    </message>
    <message>
        <source>The folder %1 could not be created.</source>
        <translation>Не удалось создать каталог %1.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened.</source>
        <translation>Не удаётся открыть каталог %1.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>waiting up to %1 s for it to end</source>
        <translation>ожидание её завершения до %1 с</translation>
    </message>
    <message>
        <source>The panel cannot work on this folder: %1. Close that program first, then start the panel again.</source>
        <translation>Панель не может работать с этим каталогом: %1. Сначала закройте ту программу, затем снова запустите панель.</translation>
    </message>
    <message>
        <source>usage: rateboard [--head-office] [--config DIR | --desktop]

Shows the exchange rates panel. It keeps its configuration (main.ini,
devices/) and the journal in one folder:
  (no option)   the current folder
  --config DIR  the folder DIR, which must exist
  --desktop     the folder rateboard in the user&apos;s configuration folder
                (~/.config/rateboard unless XDG_CONFIG_HOME says
                otherwise), made on first start; the menu entry uses it

  --head-office shows the head office&apos;s window instead: the branches&apos;
                state and the rates published to them, on the head
                office&apos;s folder (main.ini with the group Office, the
                branch list); with --desktop that is the folder
                rateboard-head of the user&apos;s configuration folder
</source>
        <translation>использование: rateboard [--head-office] [--config DIR | --desktop]

Показывает панель курсов валют. Конфигурацию (main.ini, devices/)
и журнал панель хранит в одном каталоге:
  (без параметра)  текущий каталог
  --config DIR     каталог DIR, который должен существовать
  --desktop        каталог rateboard в каталоге настроек пользователя
                   (~/.config/rateboard, если XDG_CONFIG_HOME не задаёт
                   другой); создаётся при первом запуске, так панель
                   запускается из меню

  --head-office    вместо панели показывает окно головного офиса:
                   состояние филиалов и опубликованные для них курсы,
                   в каталоге головного офиса (main.ini с группой Office,
                   список филиалов); с --desktop это каталог
                   rateboard-head в каталоге настроек пользователя
</translation>
    </message>
    <message>
        <source>The head office&apos;s window cannot work on this folder: %1. Close that program first, then start the window again.</source>
        <translation>Окно головного офиса не может работать с этим каталогом: %1. Сначала закройте ту программу, затем снова откройте окно.</translation>
    </message>
</context>
<context>
    <name>settingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Таймер</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Час</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Минута</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>День</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Ночь</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Яркость</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Установить</translation>
    </message>
    <message>
        <source>Online Table</source>
        <translation>Табло на связи</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>COM1</source>
        <translation>COM1</translation>
    </message>
    <message>
        <source>COM2</source>
        <translation>COM2</translation>
    </message>
    <message>
        <source>COM3</source>
        <translation>COM3</translation>
    </message>
    <message>
        <source>COM4</source>
        <translation>COM4</translation>
    </message>
    <message>
        <source>COM5</source>
        <translation>COM5</translation>
    </message>
    <message>
        <source>COM6</source>
        <translation>COM6</translation>
    </message>
    <message>
        <source>COM7</source>
        <translation>COM7</translation>
    </message>
    <message>
        <source>COM8</source>
        <translation>COM8</translation>
    </message>
    <message>
        <source>COM9</source>
        <translation>COM9</translation>
    </message>
    <message>
        <source>COM10</source>
        <translation>COM10</translation>
    </message>
    <message>
        <source>Tries</source>
        <translation>Попытки</translation>
    </message>
    <message>
        <source>Update List</source>
        <translation>Обновить список</translation>
    </message>
    <message>
        <source>Address: 0/31</source>
        <translation>Адрес: 0/31</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Подробности</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Currencies
List</source>
        <translation>Список
валют</translation>
    </message>
    <message>
        <source>Force Address</source>
        <translation>Назначить адрес</translation>
    </message>
    <message>
        <source>Change Address</source>
        <translation>Сменить адрес</translation>
    </message>
    <message>
        <source>New Address:</source>
        <translation>Новый адрес:</translation>
    </message>
    <message>
        <source>Automatic day and night switching for old variants of displays without light sensor. PC must be on to be able to switch modes.</source>
        <translation>Автоматическое переключение дневного и ночного режимов для старых моделей табло без датчика освещённости. Для переключения режимов компьютер должен быть включён.</translation>
    </message>
    <message>
        <source>Day and night brightness for outside displays, sent to every board at once. Do not set night brightness too high while it will make digits unreadable.</source>
        <translation>Дневная и ночная яркость для уличных табло, отправляется сразу на все табло. Не устанавливайте слишком высокую ночную яркость: цифры станут неразборчивыми.</translation>
    </message>
</context>
</TS>
