/*
 * Defines the categories; QtInfoMsg leaves debug messages of rateboard.line disabled until a rule
 * enables them.
 */
#include "log/LoggingCategories.h"

Q_LOGGING_CATEGORY(lcApp, "rateboard.app")
Q_LOGGING_CATEGORY(lcLog, "rateboard.log")
Q_LOGGING_CATEGORY(lcData, "rateboard.data")
Q_LOGGING_CATEGORY(lcSettings, "rateboard.settings")
Q_LOGGING_CATEGORY(lcProtocol, "rateboard.protocol")
Q_LOGGING_CATEGORY(lcLine, "rateboard.line", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEditors, "rateboard.editors")
Q_LOGGING_CATEGORY(lcConfig, "rateboard.config")
