#include "platform/qt/TextoTls.h"

QString textoTls(CURLcode codigo)
{
    QString motivo;
    switch (codigo) {
    case CURLE_PEER_FAILED_VERIFICATION:
        // A self-signed certificate, one of an authority this machine does not know, one past
        // its date or one of another name: the library tells them apart in English only.
        motivo = QStringLiteral("el certificado del servidor no se pudo verificar (es propio del "
                                "servidor, de una autoridad que este equipo no conoce, está "
                                "vencido o es de otro nombre)");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        motivo = QStringLiteral("no se pudo leer el archivo de autoridades de confianza indicado");
        break;
    case CURLE_SSL_CERTPROBLEM:
        motivo = QStringLiteral("el certificado propio del equipo no se pudo usar");
        break;
    default:
        motivo = QStringLiteral("el servidor no completó el saludo seguro (TLS)");
        break;
    }
    return QStringLiteral("No se pudo establecer una conexión segura: ") + motivo;
}
