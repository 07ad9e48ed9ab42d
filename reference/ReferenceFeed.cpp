/*
 * Turns the bytes of a rate feed in one of five formats into a single shape: a price per currency
 * unit, a date where the format carries one, or a problem text. readReferenceFeed checks the size
 * and picks a reader, and the readers pass each currency through addCurrency or addPrice, which
 * answer with an empty string when the currency was taken. The first problem refuses the whole
 * feed, so a caller gets the complete set of rates or none. referenceAgeProblem is a separate
 * check on the date, to be asked once a feed has been read.
 */
#include "reference/ReferenceFeed.h"

#include "reference/Windows1251.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Builds a fresh feed instead of marking the one being filled, so rates taken before the failure
// never reach the caller.
ReferenceFeed refused(const QString &problem)
{
    ReferenceFeed feed;
    feed.problem = problem;
    return feed;
}

// Adds what one unit of a currency costs, or says why it cannot be taken.
QString addPrice(ReferenceFeed &feed, const QString &code, const Decimal &perUnit)
{
    static const QRegularExpression currencyCode(QStringLiteral("^[A-Z]{3}$"));
    if (!currencyCode.match(code).hasMatch())
        return ReferenceFeed::tr("\"%1\" is not a currency code").arg(code.left(16));
    // Two rates for one code refuse the feed, even when they are equal, because nothing here could
    // tell which of them holds.
    if (feed.perUnit.contains(code))
        return ReferenceFeed::tr("%1 is given twice").arg(code);
    feed.perUnit.insert(code, perUnit);
    return QString();
}

// Zero is refused along with negative numbers because callers divide by the result: the nominal
// here, the rate in readEcbXml. No reader rewrites a decimal comma beforehand, so the text reaches
// Decimal::parse as the feed wrote it, only trimmed.
std::optional<Decimal> positive(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isNegative() || value->isZero())
        return std::nullopt;
    return value;
}

// Adds one currency whose `nominal` units cost `price`.
QString addCurrency(ReferenceFeed &feed, const QString &code, const QString &price,
                    const QString &nominal)
{
    const std::optional<Decimal> value = positive(price);
    if (!value)
        return ReferenceFeed::tr("the rate of %1 is \"%2\", not a number above 0")
            .arg(code.left(16), price.left(32));
    const std::optional<Decimal> units = positive(nominal);
    // Whole means unchanged by rounding down to a multiple of 1: 100 stays 100 and passes, 1.5
    // becomes 1 and is refused.
    if (!units || !(units->floorTo(Decimal::fromInteger(1)) == *units))
        return ReferenceFeed::tr("the nominal of %1 is \"%2\", not a whole number above 0")
            .arg(code.left(16), nominal.left(32));
    // A price of 50 for a nominal of 100 is stored as 0.5 per unit.
    return addPrice(feed, code, *value / *units);
}

// A well-formed document without a single currency would otherwise count as a success, so each
// reader returns its result through here.
ReferenceFeed finished(ReferenceFeed feed)
{
    if (feed.ok() && feed.perUnit.isEmpty())
        return refused(ReferenceFeed::tr("the feed holds no rates"));
    return feed;
}

// The text of an XML file: windows-1251 when its declaration says so (the
// Bank of Russia), UTF-8 otherwise.
QString xmlText(const QByteArray &bytes)
{
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']windows-1251[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    // The encoding has to be known before the text can be decoded. Latin-1 maps every byte to one
    // character, so the ASCII declaration can be matched in the raw head whatever the rest of the
    // file holds.
    const QByteArray head = bytes.left(200);
    if (declared.match(QString::fromLatin1(head)).hasMatch())
        return fromWindows1251(bytes);
    return QString::fromUtf8(bytes);
}

QString xmlProblem(const QXmlStreamReader &xml)
{
    return ReferenceFeed::tr("the XML cannot be read (line %1: %2)")
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// <ValCurs Date="dd.mm.yyyy"> holding <Valute> with <CharCode>, <Nominal> and
// <Value> (a decimal comma); what VunitRate says is Value / Nominal again.
ReferenceFeed readCbrXml(const QByteArray &bytes)
{
    ReferenceFeed feed;
    // Given as text, so that the reader does not decode it again.
    QXmlStreamReader xml(xmlText(bytes));
    // These outlive one pass of the loop: the child elements fill them in whatever order they
    // come, and the closing Valute tag uses them.
    QString code, nominal, value;
    bool inCurrency = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("ValCurs")) {
                feed.date = QDate::fromString(
                    xml.attributes().value(QLatin1String("Date")).toString(),
                    QStringLiteral("dd.MM.yyyy"));
            } else if (name == QLatin1String("Valute")) {
                inCurrency = true;
                // Without clearing, a Valute that lacks an element would silently take over the
                // previous currency's value.
                code.clear();
                nominal.clear();
                value.clear();
            } else if (inCurrency && name == QLatin1String("CharCode")) {
                // readElementText leaves the reader on the child's end tag, so the next readNext
                // goes on with its sibling. The code is trimmed here because addPrice matches it
                // exactly; the two numbers are trimmed in positive.
                code = xml.readElementText().trimmed();
            } else if (inCurrency && name == QLatin1String("Nominal")) {
                nominal = xml.readElementText();
            } else if (inCurrency && name == QLatin1String("Value")) {
                value = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Valute")) {
            inCurrency = false;
            const QString problem = addCurrency(feed, code, value, nominal);
            if (!problem.isEmpty())
                return refused(problem);
        }
    }
    // atEnd is also true after an error, so a broken or cut-off document leaves the loop like a
    // complete one. This must come before the date check, which would otherwise blame the date for
    // it.
    if (xml.hasError())
        return refused(xmlProblem(xml));
    if (!feed.date.isValid())
        return refused(ReferenceFeed::tr("the feed names no valid date (ValCurs Date)"));
    return finished(feed);
}

// <Cube time="YYYY-MM-DD"> holding <Cube currency=".." rate=".."/>: units of
// the currency per euro, so one unit costs 1/rate euro.
ReferenceFeed readEcbXml(const QByteArray &bytes)
{
    ReferenceFeed feed;
    QXmlStreamReader xml(QString::fromUtf8(bytes));
    while (!xml.atEnd()) {
        xml.readNext();
        // The grouping, the day and the currencies are all elements named Cube, so only their
        // attributes tell them apart.
        if (!xml.isStartElement() || xml.name() != QLatin1String("Cube"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(QLatin1String("time"))) {
            // A feed of several days would repeat its currencies, and the message about the day
            // says more than one about a duplicate code.
            if (feed.date.isValid())
                return refused(ReferenceFeed::tr("the feed holds more than one day"));
            feed.date = QDate::fromString(attributes.value(QLatin1String("time")).toString(),
                                          Qt::ISODate);
        }
        if (!attributes.hasAttribute(QLatin1String("currency")))
            continue;
        const QString code = attributes.value(QLatin1String("currency")).toString();
        const QString rate = attributes.value(QLatin1String("rate")).toString();
        const std::optional<Decimal> perEuro = positive(rate);
        // The rate is inverted here, which is why addCurrency is not used: a rate of 1.25 per euro
        // stores 0.8 euro per unit.
        const QString problem =
            perEuro ? addPrice(feed, code, Decimal::fromInteger(1) / *perEuro)
                    : ReferenceFeed::tr("the rate of %1 is \"%2\", not a number above 0")
                          .arg(code.left(16), rate.left(32));
        if (!problem.isEmpty())
            return refused(problem);
    }
    if (xml.hasError())
        return refused(xmlProblem(xml));
    if (!feed.date.isValid())
        return refused(ReferenceFeed::tr("the feed names no valid date (Cube time)"));
    return finished(feed);
}

// A JSON number as the decimal text it was written as: the shortest text
// that reads back as the same double is the one in the file for every rate
// of up to 15 digits. A number given as text is taken as it stands.
QString jsonNumberText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // The 'f' format keeps very small or large rates out of exponent notation.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return QString();
}

// Holds what differs between the JSON feeds, so that one reader serves them all.
struct JsonKeys
{
    QLatin1String code;
    QLatin1String rate;
    QLatin1String nominal; // empty where the rate is per unit
    QLatin1String date;
    QString dateFormat;
};

// An array of objects, one per currency, each naming the day.
ReferenceFeed readJsonArray(const QByteArray &bytes, const JsonKeys &keys)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(ReferenceFeed::tr("the JSON cannot be read (at byte %1: %2)")
                           .arg(error.offset)
                           .arg(error.errorString()));
    if (!document.isArray())
        return refused(ReferenceFeed::tr("the JSON is not a list of currencies"));
    ReferenceFeed feed;
    const QJsonArray entries = document.array();
    for (const QJsonValue &entry : entries) {
        // An entry that is no object becomes an empty one, has no date and is refused below.
        const QJsonObject object = entry.toObject();
        const QString dateText = object.value(keys.date).toString();
        // Only as many characters as the format has are read, so a time behind the day does no
        // harm: "2024-01-15T00:00:00" is cut to "2024-01-15".
        const QDate date = QDate::fromString(dateText.left(keys.dateFormat.size()), keys.dateFormat);
        if (!date.isValid())
            return refused(ReferenceFeed::tr("\"%1\" is \"%2\", not a date")
                               .arg(keys.date, dateText.left(32)));
        // The first entry sets the day and each later one must repeat it, so the comparison has to
        // precede the assignment.
        if (feed.date.isValid() && feed.date != date)
            return refused(ReferenceFeed::tr("the feed holds more than one day"));
        feed.date = date;
        const QString nominal = keys.nominal.isEmpty()
                                    ? QStringLiteral("1")
                                    : jsonNumberText(object.value(keys.nominal));
        const QString problem = addCurrency(feed, object.value(keys.code).toString(),
                                            jsonNumberText(object.value(keys.rate)), nominal);
        if (!problem.isEmpty())
            return refused(problem);
    }
    return finished(feed);
}

// Lines of currency and reference, separated by a comma or, where a line
// holds one, a semicolon (a decimal comma then stays in the number); a value
// may be quoted. A first line whose value is no number is a heading.
ReferenceFeed readCsv(const QByteArray &bytes)
{
    // The date is never set, as the lines carry none; referenceAgeProblem lets such a feed pass.
    ReferenceFeed feed;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        QString line = lines.at(index).trimmed();
        if (line.isEmpty())
            continue;
        // Chosen per line: "USD;92,5" splits at the semicolon and keeps its comma, while
        // "USD,92,5" gives three fields and is refused.
        const QChar separator = line.contains(u';') ? u';' : u',';
        QStringList fields = line.split(separator);
        for (QString &field : fields) {
            field = field.trimmed();
            // The length test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
                field = field.mid(1, field.size() - 2);
        }
        // Tests for any number, not a positive one, so a first line "USD,0" is no heading and is
        // refused with its reason instead of being skipped.
        if (index == 0 && fields.size() == 2 && !Decimal::parse(fields.at(1)))
            continue;
        // Blank lines are skipped but still counted, so the number matches the line in a text
        // editor.
        if (fields.size() != 2)
            return refused(ReferenceFeed::tr("line %1 is not \"currency,rate\"").arg(index + 1));
        const QString problem =
            addCurrency(feed, fields.at(0), fields.at(1), QStringLiteral("1"));
        if (!problem.isEmpty())
            return refused(ReferenceFeed::tr("line %1: %2").arg(index + 1).arg(problem));
    }
    return finished(feed);
}

} // namespace

ReferenceFeed readReferenceFeed(const QString &format, const QByteArray &bytes)
{
    // Checked before any decoding or parsing, so an oversized feed costs no further work; exactly
    // the limit is still accepted.
    if (bytes.size() > MaxReferenceFeedBytes)
        return refused(ReferenceFeed::tr("the feed is larger than %1 bytes").arg(MaxReferenceFeedBytes));
    if (format == QLatin1String("cbr-xml"))
        return readCbrXml(bytes);
    if (format == QLatin1String("ecb-xml"))
        return readEcbXml(bytes);
    // The values follow the field order of JsonKeys. Four of them share one type, so two swapped
    // names would still compile.
    if (format == QLatin1String("nbrb-json"))
        return readJsonArray(bytes, {QLatin1String("Cur_Abbreviation"),
                                     QLatin1String("Cur_OfficialRate"), QLatin1String("Cur_Scale"),
                                     QLatin1String("Date"), QStringLiteral("yyyy-MM-dd")});
    // The empty third key makes readJsonArray use a nominal of 1.
    if (format == QLatin1String("nbu-json"))
        return readJsonArray(bytes, {QLatin1String("cc"), QLatin1String("rate"), QLatin1String(),
                                     QLatin1String("exchangedate"), QStringLiteral("dd.MM.yyyy")});
    if (format == QLatin1String("csv"))
        return readCsv(bytes);
    return refused(ReferenceFeed::tr("\"%1\" is no feed format").arg(format));
}

QString referenceAgeProblem(const QDate &date, const QDate &today, int maxAgeDays)
{
    // A feed without a date cannot be judged by age and raises no problem.
    if (!date.isValid())
        return QString();
    // Positive for a past day, negative for a coming one. With a limit of 3, a feed from 3 days
    // ago passes and one from 4 days ago does not.
    const qint64 age = date.daysTo(today);
    if (age > maxAgeDays)
        return ReferenceFeed::tr("the feed is for %1, %2 days ago, more than the %3 days "
                                 "[Reference] maxAgeDays allows")
            .arg(date.toString(Qt::ISODate))
            .arg(age)
            .arg(maxAgeDays);
    // The same allowance applies to days ahead: an age of -5 is reported as 5 days ahead when the
    // limit is 3.
    if (-age > maxAgeDays)
        return ReferenceFeed::tr("the feed is for %1, %2 days ahead, more than the %3 days "
                                 "[Reference] maxAgeDays allows")
            .arg(date.toString(Qt::ISODate))
            .arg(-age)
            .arg(maxAgeDays);
    return QString();
}
