/*
 * Turns checked settings into what a connection needs; with no credentials path it succeeds and
 * leaves the endpoint's credentials as the caller passed them in.
 */
#include "office/OfficeEndpoint.h"

#include "office/CredentialsFile.h"
#include "office/MqttClient.h"
#include "office/OfficeSettings.h"

bool officeEndpoint(const OfficeSettings &settings, MqttEndpoint &endpoint, QString &problem)
{
    endpoint.host = settings.address.host;
    endpoint.port = settings.address.port;
    endpoint.tls = settings.address.tls;
    endpoint.caFile = settings.ca;
    return settings.credentials.isEmpty() ||
           CredentialsFile::read(settings.credentials, endpoint.credentials, problem);
}
