/*
 * Turns the group "Office" of an INI file into plain values, judges them, and derives the broker
 * address and the topic names. load() rejects nothing: it keeps odd words beside the values it
 * falls back to, so that problems() can name them later. problems() is also what fills `address`,
 * so it has to run after load() and before the address is used. The free functions below it hold
 * the rules for branch names, for showing URLs and for topics, and they work without a settings
 * object.
 */
#include "office/OfficeSettings.h"

#include "data/IniFileWriter.h"
#include "data/IniValues.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

const QString Group = QStringLiteral("Office");
const QString BrokerKey = QStringLiteral("broker");
const QString BranchKey = QStringLiteral("branch");
const QString CaKey = QStringLiteral("ca");
const QString CredentialsKey = QStringLiteral("credentials");
const QString BranchesKey = QStringLiteral("branches");
const QString ApplyKey = QStringLiteral("apply");
const QString InsecureKey = QStringLiteral("insecure");
const QString AppliedVersionKey = QStringLiteral("appliedVersion");

const QString AutoWord = QStringLiteral("auto");
const QString ConfirmWord = QStringLiteral("confirm");
const QString SecureScheme = QStringLiteral("mqtts");
const QString PlainScheme = QStringLiteral("mqtt");

QString absolutePath(const QString &path)
{
    // An empty path stays empty, which means "not given"; absoluteFilePath() would turn it into
    // the current folder.
    return path.isEmpty() ? QString() : QDir::current().absoluteFilePath(path);
}

} // namespace

OfficeSettings OfficeSettings::load(const QString &iniPath)
{
    OfficeSettings settings;
    QSettings file(iniPath, QSettings::IniFormat);
    file.beginGroup(Group);
    settings.broker = file.value(BrokerKey).toString().trimmed();
    // Not trimmed, unlike the broker and the paths: blanks that QSettings hands over become part
    // of the topics.
    settings.branch = file.value(BranchKey).toString();
    settings.ca = absolutePath(file.value(CaKey).toString().trimmed());
    settings.credentials = absolutePath(file.value(CredentialsKey).toString().trimmed());
    settings.branches = absolutePath(file.value(BranchesKey).toString().trimmed());
    settings.applyText = file.value(ApplyKey).toString().trimmed();
    // Anything but a plain "auto" asks first: a misspelt "confirm" must not
    // send rates nobody looked at (problems() names the word anyway).
    settings.apply = settings.applyText.isEmpty() ||
                             settings.applyText.compare(AutoWord, Qt::CaseInsensitive) == 0
                         ? ApplyMode::Auto
                         : ApplyMode::Confirm;
    // A missing key gives an invalid QVariant. The defaults then stand: not insecure, nothing
    // refused, no word to name.
    const QVariant insecure = file.value(InsecureKey);
    if (insecure.isValid()) {
        // Only a plain yes lets the password go out in the clear; problems()
        // refuses any other word, so that "no" can never turn TLS off.
        const std::optional<bool> flag = iniFlag(insecure);
        settings.insecureText = iniText(insecure);
        settings.insecureRefused = !flag;
        settings.insecure = flag.value_or(false);
    }
    // A missing key, a text that is no number and a negative number all end as -1, "none applied":
    // "12" gives 12, "abc" and "-5" give -1.
    bool ok = false;
    const qint64 applied = file.value(AppliedVersionKey).toLongLong(&ok);
    settings.appliedVersion = ok && applied >= 0 ? applied : -1;
    return settings;
}

bool OfficeSettings::saveAppliedVersion(qint64 version, QString &problem, const QString &iniPath)
{
    // The key is written together with its group, "Office/appliedVersion", which is the entry
    // load() reads after beginGroup().
    return writeIniFile(
        iniPath, IniStart::FromExisting,
        [version](IniDocument &file) {
            file.setValue(Group + QLatin1Char('/') + AppliedVersionKey, version);
        },
        problem);
}

bool OfficeSettings::isConfigured() const
{
    // One of the two is enough, so a half-filled group counts as configured and problems() names
    // the missing half.
    return !broker.isEmpty() || !branch.isEmpty();
}

QStringList OfficeSettings::problems()
{
    QStringList found;
    // Reset first, so that a second call with a broker that no longer passes does not leave the
    // address of the earlier one. The broker checks form one chain and add at most one sentence;
    // the checks after it add theirs independently.
    address = BrokerAddress();
    const QUrl url(broker, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (broker.isEmpty()) {
        found << tr(
            "No broker is given (key \"broker\", for example mqtts://broker.example:8883).");
    } else if (!url.isValid() || url.host().isEmpty() ||
               (scheme != SecureScheme && scheme != PlainScheme)) {
        found << tr("The broker \"%1\" is not a URL of the form mqtts://host:port.").arg(urlForDisplay(broker));
    } else if (!url.userInfo().isEmpty()) {
        // A password in main.ini would be readable by everybody who may read
        // the configuration.
        found << tr("The broker URL must not hold a user name or password; they belong in the "
                    "credentials file.");
    } else if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
               url.hasFragment()) {
        found << tr("The broker \"%1\" has more than a host and a port.").arg(urlForDisplay(broker));
    } else if (scheme == PlainScheme && !insecure) {
        found << tr("The broker \"%1\" is reached without encryption, which would send the "
                    "password and the rates in the clear; use mqtts://, or set insecure=true "
                    "where the network is trusted.")
                     .arg(urlForDisplay(broker));
    } else {
        const bool tls = scheme == SecureScheme;
        address.host = url.host();
        address.tls = tls;
        address.port = quint16(url.port(tls ? TlsPort : PlainPort));
        // Without an argument port() gives -1 for a missing port, so only a written ":0" is
        // caught. The address filled just above is emptied again, as for the other broker
        // problems.
        if (url.port() == 0) {
            found << tr("The broker \"%1\" has port 0.").arg(urlForDisplay(broker));
            address = BrokerAddress();
        }
    }

    const QString branchProblem = branchNameProblem(branch);
    if (!branchProblem.isEmpty())
        found << branchProblem;

    // Reported whatever the scheme is, so even an mqtts broker, which does not need the flag, gets
    // this sentence.
    if (insecureRefused)
        found << tr("\"insecure\" is one of %1, not \"%2\"; the link stays off.")
                     .arg(iniFlagWords(), insecureText);
    // An empty text means the key was not given, which load() took as Auto; case does not matter.
    if (!applyText.isEmpty() && applyText.compare(AutoWord, Qt::CaseInsensitive) != 0 &&
        applyText.compare(ConfirmWord, Qt::CaseInsensitive) != 0)
        found << tr("\"apply\" is \"auto\" or \"confirm\", not \"%1\".").arg(applyText);
    if (!ca.isEmpty() && !QFileInfo(ca).isFile())
        found << tr("The CA file \"%1\" does not exist.").arg(ca);
    return found;
}

QString OfficeSettings::ratesTopic() const
{
    return officeRatesTopic(branch);
}

QString OfficeSettings::statusTopic() const
{
    return officeStatusTopic(branch);
}

QString OfficeSettings::onlineTopic() const
{
    return officeOnlineTopic(branch);
}

QString branchNameProblem(const QString &branch)
{
    if (branch.isEmpty())
        return OfficeSettings::tr("No branch name is given (key \"branch\").");
    // Each of these would widen or move the branch's subscription: a slash
    // reaches another level, the wildcards other branches' rates.
    for (const QChar character : branch) {
        // Stops at the first such character. Both texts go into one arg() call, which does not
        // look for place markers in what it inserts, so a branch named "a%2" is shown as it is. A
        // NUL would not be visible, hence the blank and the word for it.
        if (character == u'/' || character == u'+' || character == u'#' || character == u'\0')
            return OfficeSettings::tr("The branch name \"%1\" holds \"%2\", which a topic name "
                                      "cannot carry; use letters, digits, - or _.")
                .arg(QString(branch).replace(u'\0', u' '),
                     character == u'\0' ? QStringLiteral("NUL") : QString(character));
    }
    return QString();
}

QString urlForDisplay(const QString &url)
{
    const qsizetype separator = url.indexOf(QLatin1String("://"));
    const qsizetype start = separator < 0 ? 0 : separator + 3;
    // The last "@": a password may hold one, or a "/" that would seem to end
    // the host part early.
    const qsizetype at = url.lastIndexOf(u'@');
    // Without an "@" the index is -1, which is below start, and the text is returned unchanged.
    if (at < start)
        return url;
    return url.left(start) + QStringLiteral("***") + url.mid(at);
}

QString officeRatesTopic(const QString &branch)
{
    // "north" gives "rateboard/north/rates". The name is not checked here: one with a slash would
    // add a level, so it has to pass branchNameProblem() first.
    return QStringLiteral("rateboard/%1/rates").arg(branch);
}

QString officeStatusTopic(const QString &branch)
{
    return QStringLiteral("rateboard/%1/status").arg(branch);
}

QString officeOnlineTopic(const QString &branch)
{
    return QStringLiteral("rateboard/%1/online").arg(branch);
}
