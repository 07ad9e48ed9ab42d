#include "data/ProcessCalls.h"

// Systems without a switch of their own yet: nothing to ask, nothing known.
namespace ProcessCalls {

bool keepMemoryPrivate(QString &)
{
    return true;
}

QString programOf(qint64)
{
    return QString();
}

} // namespace ProcessCalls
