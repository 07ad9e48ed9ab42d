/*
 * Answers the broker client's questions about sockets, host names and certificates with Winsock
 * and the Windows certificate store. The Winsock calls need WSAStartup to have run in the process
 * before them. Error codes, whether returned or fetched with WSAGetLastError(), become text
 * through messageOf(). OpenSSL is given the system's root certificates one by one, as they are at
 * the time of the call.
 */
#include "office/SocketSystem.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <wincrypt.h>

#include <openssl/x509.h>

namespace {

QString messageOf(DWORD code)
{
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER Windows allocates the text itself and stores its address in `text`,
    // hence the cast of a pointer to the pointer and the LocalFree() below. IGNORE_INSERTS leaves
    // placeholders in the message alone, as no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // System messages end in a line break, which must be trimmed before the test for a full stop
    // can work. A code without a message gives length 0 and so, for 12345, "Windows error 12345".
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("Windows error %1").arg(code);
    LocalFree(text);
    // Said inside a sentence of the program's own, like strerror's texts.
    if (message.endsWith(u'.'))
        message.chop(1);
    return message;
}

QStringList addressesOf(const addrinfo *found)
{
    QStringList addresses;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        const void *address = nullptr;
        if (entry->ai_family == AF_INET)
            address = &reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr;
        else if (entry->ai_family == AF_INET6)
            address = &reinterpret_cast<const sockaddr_in6 *>(entry->ai_addr)->sin6_addr;
        char text[INET6_ADDRSTRLEN] = {};
        if (address && ::inet_ntop(entry->ai_family, address, text, sizeof text)) {
            const QString shown = QString::fromLatin1(text);
            if (!addresses.contains(shown))
                addresses << shown;
        }
    }
    return addresses;
}

} // namespace

bool socketHasData(int socket)
{
    WSAPOLLFD entry = {SOCKET(socket), POLLRDNORM, 0};
    // The timeout of 0 makes this a look, not a wait.
    return WSAPoll(&entry, 1, 0) > 0 && (entry.revents & POLLRDNORM) != 0;
}

bool isAddressLiteral(const QByteArray &host)
{
    in6_addr address = {};
    return ::inet_pton(AF_INET, host.constData(), &address) == 1 ||
           ::inet_pton(AF_INET6, host.constData(), &address) == 1;
}

HostLookup lookUpHost(const QByteArray &name)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    const int result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    HostLookup lookup;
    // The result is itself a Winsock error code here, so the system's message table has a text for
    // it.
    if (result != 0)
        lookup.problem = messageOf(DWORD(result));
    lookup.addresses = addressesOf(found);
    if (found)
        ::freeaddrinfo(found);
    return lookup;
}

PendingSocket pendingSocketState(int socket, QString &reason)
{
    int error = 0;
    int length = sizeof error;
    // A connection attempt that failed in the background leaves its error here; Winsock takes the
    // option's buffer as char pointer, whatever its type.
    if (::getsockopt(SOCKET(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error),
                     &length) == 0 &&
        error != 0) {
        reason = messageOf(DWORD(error));
        return PendingSocket::Failed;
    }
    // The library keeps its socket non-blocking, so the peek returns at once.
    char byte = 0;
    const int peeked = ::recv(SOCKET(socket), &byte, 1, MSG_PEEK);
    if (peeked > 0)
        return PendingSocket::Waiting;
    if (peeked == 0)
        return PendingSocket::Closed;
    const int code = WSAGetLastError();
    // WSAENOTCONN means that the connection is not made yet, which for a socket still being set up
    // is no failure.
    if (code == WSAEWOULDBLOCK || code == WSAEINTR || code == WSAENOTCONN)
        return PendingSocket::Waiting;
    reason = messageOf(DWORD(code));
    return PendingSocket::Failed;
}

bool trustSystemAuthorities(SSL_CTX *context)
{
    // OpenSSL has no place of its own on Windows: the authorities are those
    // of the current user's and the computer's root store.
    const HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr)
        return false;
    // The store still belongs to the context, so it is not freed here.
    X509_STORE *trusted = SSL_CTX_get_cert_store(context);
    int added = 0;
    // Each call frees the certificate passed to it and returns the next, so the loop frees none
    // itself; leaving it early would require freeing the current one.
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr); certificate;
         certificate = CertEnumCertificatesInStore(store, certificate)) {
        // d2i_X509() moves the pointer it is given past what it read, so it gets a copy and the
        // certificate's own pointer stays put.
        const unsigned char *der = certificate->pbCertEncoded;
        X509 *parsed = d2i_X509(nullptr, &der, long(certificate->cbCertEncoded));
        if (parsed == nullptr)
            continue;
        if (X509_STORE_add_cert(trusted, parsed) == 1)
            ++added;
        // The store holds its own reference to a certificate it took, so this one is given up
        // whether the adding worked or not.
        X509_free(parsed);
    }
    CertCloseStore(store, 0);
    return added > 0;
}

QString systemAuthoritiesPlace()
{
    return QStringLiteral("the Windows certificate store (Trusted Root Certification Authorities)");
}
