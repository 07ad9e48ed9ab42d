<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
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
        <source>Dialog</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>Exchange Rates</source>
        <translation>Курсы валют</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Панель</translation>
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
        <source>The settings could not be written to %1. The port, the transmission settings and the rates of this session are lost.</source>
        <translation>Не удалось записать настройки в %1. Порт, параметры передачи и курсы этого сеанса потеряны.</translation>
    </message>
</context>
</TS>
