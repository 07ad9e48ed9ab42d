#pragma once

#include <QString>

struct MqttEndpoint;
struct OfficeSettings;

// The broker a working folder's group "Office" names, as the MQTT client
// needs it: host, port and TLS from the broker URL, the CA, and the user and
// password read from the credentials file. The branch that follows and the
// head office that publishes reach their broker the same way. `settings`
// must have passed problems(); false, with the reason in `problem`, when the
// credentials file cannot be read.
bool officeEndpoint(const OfficeSettings &settings, MqttEndpoint &endpoint, QString &problem);
