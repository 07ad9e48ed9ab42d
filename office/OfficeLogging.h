#pragma once

#include <QLoggingCategory>

// Diagnostics of the link to the head office's broker, apart from the
// subsystems under it: "rateboard.office.debug=true" shows every message and
// every connection attempt without the serial line's noise.
Q_DECLARE_LOGGING_CATEGORY(lcOffice)
