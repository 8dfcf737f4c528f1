#pragma once

#include <QString>

#include <curl/curl.h>

// Why a secure connection could not be set up, in the program's Spanish, for libcurl's TLS
// failures (CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CONNECT_ERROR, CURLE_SSL_CACERT_BADFILE,
// CURLE_SSL_CERTPROBLEM): "No se pudo establecer una conexión segura: ..." with the reason. The
// library's own English is not shown: an operator reads the message.
QString textoTls(CURLcode codigo);
