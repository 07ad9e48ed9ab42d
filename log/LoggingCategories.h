#pragma once

#include <QLoggingCategory>

// One category per subsystem, plus one for the raw bytes on the serial line.
// A field engineer switches them on with QT_LOGGING_RULES, for example
// "rateboard.line.debug=true" for hex dumps alone; line traffic is off by
// default because a bus scan would otherwise flood the console.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcLog)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
Q_DECLARE_LOGGING_CATEGORY(lcLine)
Q_DECLARE_LOGGING_CATEGORY(lcEditors)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
