#pragma once

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

// A broken property ends the run the way a sanitizer finding does, so that
// libFuzzer keeps the input as a crash file and minimises it.
inline void fuzzCheck(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", property);
    std::abort();
}

// Diagnostics about bad input would fill the fuzzer's output and take most of
// its time; disabled categories are not even formatted.
inline void silenceQtMessages()
{
    QLoggingCategory::setFilterRules(
        QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
}
