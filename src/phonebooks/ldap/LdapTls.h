#pragma once

struct ldap;

namespace qvn {

struct LdapSettings;

// Gives the connection its own TLS context: the server certificate is checked against the
// trusted certificates of the chosen store unless the connection says "Zertifikat nicht
// prüfen". Store types: "User" and "Machine" mean the system's CA bundle, "PEMKeyFile" a PEM
// file (CA certificates, and a client certificate with its key if present), "PFXFile" a
// PKCS#12 file with its password. Other types have no meaning on this system: qvn::Error.
void applyLdapTlsStore(::ldap* ld, const LdapSettings& settings);

} // namespace qvn
