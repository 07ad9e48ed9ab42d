/*
 * Reads the settings for taking rates from a reference source out of an open QSettings file: the
 * source and its schedule from "Reference", the margins and rounding of each currency from
 * "ReferenceRules". Values pass through iniText() first, so a text that QSettings split at its
 * commas is whole again before it is parsed. Bad input never stops the reading: a sentence for the
 * operator goes into the caller's list, and a default is used, one time or currency is left out,
 * or the url is emptied. Keys are looked up relative to the current group of the QSettings object,
 * so each beginGroup() needs its endGroup().
 */
#include "data/ReferenceSettings.h"

#include "data/IniValues.h"

#include <algorithm>

namespace {

// Only named in the messages; the file read is whichever one the caller opened.
const QString MainFile = QStringLiteral("main.ini");

// The rule's keys, as written in main.ini, in the order the operator reads
// them in the README.
const QStringList RuleKeys = {QStringLiteral("buyMarginPercent"),  QStringLiteral("sellMarginPercent"),
                              QStringLiteral("buyMarginAbs"),      QStringLiteral("sellMarginAbs"),
                              QStringLiteral("nominal"),           QStringLiteral("step")};

bool isWholeNumber(const Decimal &value)
{
    // Rounding down to a multiple of 1 changes anything with a fraction: 2.5 becomes 2 and no
    // longer equals itself.
    return value.floorTo(Decimal::fromInteger(1)) == value;
}

// Why `value` cannot be the rule `key`, or "" when it can.
QString ruleValueProblem(const QString &key, const Decimal &value)
{
    const Decimal hundred = Decimal::fromInteger(100);
    if (key == QLatin1String("nominal"))
        return value.isNegative() || value.isZero() || !isWholeNumber(value)
                   ? ReferenceSettings::tr("not a whole number of units above 0")
                   : QString();
    if (key == QLatin1String("step"))
        return value.isNegative() || value.isZero() ? ReferenceSettings::tr("not above 0") : QString();
    // Only the four margins get this far. Zero is accepted for them, unlike for nominal and step.
    if (value.isNegative())
        return ReferenceSettings::tr("below 0");
    // Exactly 100 is refused too. The sell margin and the absolute margins have no upper limit
    // here.
    if (key == QLatin1String("buyMarginPercent") && !(value < hundred))
        return ReferenceSettings::tr("100 % or more, which leaves no buy rate");
    return QString();
}

void setRule(ReferenceRule &rule, const QString &key, const Decimal &value, int decimals)
{
    if (key == QLatin1String("buyMarginPercent"))
        rule.buyMarginPercent = value;
    else if (key == QLatin1String("sellMarginPercent"))
        rule.sellMarginPercent = value;
    else if (key == QLatin1String("buyMarginAbs"))
        rule.buyMarginAbs = value;
    else if (key == QLatin1String("sellMarginAbs"))
        rule.sellMarginAbs = value;
    else if (key == QLatin1String("nominal"))
        rule.nominal = value;
    else {
        // Takes every key not named above, so readRule() must have checked the key against
        // RuleKeys first. A key added to that list needs its own branch, or it would overwrite the
        // step.
        rule.step = value;
        rule.stepDecimals = decimals;
    }
}

// The rules of one currency, or nothing (with the problems said) when one of
// them cannot be read.
std::optional<ReferenceRule> readRule(QSettings &file, const QString &currency,
                                      QStringList &problems)
{
    ReferenceRule rule;
    rule.currency = currency;
    // Cleared by the first bad key, but the loop goes on, so one pass names every bad key of the
    // currency.
    bool whole = true;
    file.beginGroup(currency);
    const QStringList keys = file.childKeys();
    for (const QString &key : keys) {
        const QString text = iniText(file.value(key)).trimmed();
        if (!RuleKeys.contains(key)) {
            problems << ReferenceSettings::tr("The rule \"%1\\%2\" of the group \"ReferenceRules\" in \"%3\" is not "
                           "one of %4; the rates of %1 are not taken from the reference.")
                            .arg(currency, key, MainFile, RuleKeys.join(QStringLiteral(", ")));
            whole = false;
            continue;
        }
        const std::optional<Decimal> value = Decimal::parse(text);
        const QString problem = value ? ruleValueProblem(key, *value) : ReferenceSettings::tr("not a number");
        if (!problem.isEmpty()) {
            problems << ReferenceSettings::tr("The rule \"%1\\%2\" of the group \"ReferenceRules\" in \"%3\" is "
                           "\"%4\", %5; the rates of %1 are not taken from the reference.")
                            .arg(currency, key, MainFile, text, problem);
            whole = false;
            continue;
        }
        setRule(rule, key, *value, Decimal::decimalsOf(text));
    }
    // Closed before either return; otherwise the next currency would be looked up inside this one.
    file.endGroup();
    if (!whole)
        return std::nullopt;
    return rule;
}

QList<QTime> readTimes(const QString &text, QStringList &problems)
{
    QList<QTime> times;
    // Doubled or trailing commas are passed over without a message, and an empty text gives no
    // times.
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QTime time = QTime::fromString(part.trimmed(), QStringLiteral("HH:mm"));
        if (!time.isValid()) {
            problems << ReferenceSettings::tr("\"times\" of the group \"Reference\" in \"%1\" holds \"%2\", which "
                           "is not a time HH:MM; the rates are fetched at the other times only.")
                            .arg(MainFile, part.trimmed());
            continue;
        }
        if (!times.contains(time))
            times.append(time);
    }
    // With the check for duplicates above, "12:00,09:00,12:00" ends as 09:00, 12:00.
    std::sort(times.begin(), times.end());
    return times;
}

// A whole number of at least `least` in the group "Reference"; the fallback,
// said, for anything else.
int readDays(QSettings &file, const QString &key, int fallback, int least, const QString &unit,
             QStringList &problems)
{
    // A missing key yields the fallback itself and so passes without a message, while a key with
    // an empty value is reported.
    const QVariant stored = file.value(key, fallback);
    bool number = false;
    const int value = iniText(stored).trimmed().toInt(&number);
    // Text, fractions and numbers too large for an int leave number false and end in the fallback
    // as well.
    if (number && value >= least)
        return value;
    problems << ReferenceSettings::tr("\"%1\" of the group \"Reference\" in \"%2\" is \"%3\", "
                                      "not a number of %4; %5 is used.")
                    .arg(key, MainFile, iniText(stored), unit)
                    .arg(fallback);
    return fallback;
}

} // namespace

QStringList referenceFormatNames()
{
    return {QStringLiteral("cbr-xml"), QStringLiteral("ecb-xml"), QStringLiteral("nbrb-json"),
            QStringLiteral("nbu-json"), QStringLiteral("csv")};
}

// The file must stand outside any group, since both groups are opened relative to the current one.
// New problems are appended to those already in the list.
ReferenceSettings readReferenceSettings(QSettings &file, const QStringList &currencies,
                                        QStringList &problems)
{
    ReferenceSettings settings;
    file.beginGroup(QStringLiteral("Reference"));
    settings.url = iniText(file.value(QStringLiteral("url"))).trimmed();
    settings.format = iniText(file.value(QStringLiteral("format"))).trimmed();
    if (settings.isConfigured() && !referenceFormatNames().contains(settings.format)) {
        problems << ReferenceSettings::tr("\"format\" of the group \"Reference\" in \"%1\" is \"%2\", which is not "
                       "one of %3; no rates are taken from the reference.")
                        .arg(MainFile, settings.format,
                             referenceFormatNames().join(QStringLiteral(", ")));
        // Reading goes on after this, so faults in the other keys and in the rules are still
        // reported in the same pass.
        settings.url.clear();
    }
    // 0 days is a valid age, whereas the timeout below must be at least 1 second.
    settings.maxAgeDays = readDays(file, QStringLiteral("maxAgeDays"), DefaultReferenceMaxAgeDays,
                                   0, ReferenceSettings::tr("days"), problems);
    settings.timeoutSeconds = readDays(file, QStringLiteral("timeoutSeconds"),
                                       DefaultReferenceTimeoutSeconds, 1,
                                       ReferenceSettings::tr("seconds"), problems);
    settings.times = readTimes(iniText(file.value(QStringLiteral("times"))), problems);
    file.endGroup();

    file.beginGroup(QStringLiteral("ReferenceRules"));
    const QStringList ruled = file.childGroups();
    for (const QString &currency : ruled) {
        // The comparison is case-sensitive: rules for "usd" do not match a listed "USD".
        if (!currencies.contains(currency)) {
            problems << ReferenceSettings::tr("The group \"ReferenceRules\" in \"%1\" has rules for \"%2\", which is "
                           "not in the currency list; they are not used.")
                            .arg(MainFile, currency);
            continue;
        }
        // A currency with any bad key is left out whole rather than used with part of its rules;
        // readRule() has already said why.
        if (const std::optional<ReferenceRule> rule = readRule(file, currency, problems))
            settings.rules.append(*rule);
    }
    file.endGroup();
    return settings;
}
