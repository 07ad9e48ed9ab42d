/*
 * Defines the logging category that the header can only declare.
 */
#include "office/OfficeLogging.h"

Q_LOGGING_CATEGORY(lcOffice, "rateboard.office")
