#pragma once

#include "data/SettingsStorage.h"
#include "sim/PtyPeer.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// A scripted board peer on a fresh pseudo-terminal, made the configured port
// so that every operation of the program reaches it. A machine without
// pseudo-terminals cannot run these suites at all.
inline std::unique_ptr<PtyPeer> startPeerOnPort(SettingsStorage *settings, PtyPeer::Script script)
{
    auto peer = std::make_unique<PtyPeer>(std::move(script));
    QString error;
    if (!peer->start(error))
        qFatal("no pseudo-terminal: %s", qPrintable(error));
    settings->port = peer->slavePath();
    return peer;
}
