/*
 * Works out which report definition (.rpt) file prints a report or voucher, and which files its up
 * to four copies use. NombreReporte looks the name up in TA_REPORTES: first the workstation's own
 * row, then the shared row, then fixed fallbacks. It sends every file it finds through
 * ResuelveArchivoReporte, which supplies a default in the reports folder for an empty name, adds a
 * missing extension or folder, and tells the operator when the file is missing or will not open.
 * Delivery notes of business units and electronic vouchers then replace the chosen files with
 * forms from their own folders. Database and configuration reads run as Steps, and in
 * NombreReporte a failed step ends the lookup with what it has found so far.
 */
#include "reports/ArchivosReporte.h"

#include <QDate>
#include <QFileInfo>

#include "data/ConsultasDatos.h"
#include "data/DB_Dll.h"
#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/Entorno.h"
#include "platform/FileNames.h"
#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "platform/Steps.h"
#include "platform/Utilidades.h"
#include "reports/RutasReporte.h"
#include "services/Configuracion.h"
#include "services/ManejoErrores.h"
#include "services/ModArchivos.h"

namespace ArchivosReporte {

using ConsultasDatos::literal;

namespace {

// The delivery-note form that is looked for in a business unit's report folder or in the
// configured forms folder.
const QString FormularioRemito = QStringLiteral("RM-R.rpt");
// Configuration key of the electronic-invoice forms folder. NombreReporte also reads it with the
// workstation name and "_" in front, for a folder that belongs to one workstation.
const QString ClaveRutaFormularios = QStringLiteral("RUTA_FORMULARIOS_EFACTURA");
// The cut-off used when the configuration leaves "FechaInicioeFacQR" empty. Electronic vouchers
// dated before the cut-off print with the _SINQR form.
const QString FechaQRPorDefecto = QStringLiteral("01/03/2021");

// True only for a non-empty path that resolves to an existing regular file; a folder counts as
// missing.
bool esArchivoNormal(const QString& path)
{
    return !path.isEmpty() && QFileInfo(FileNames::resolve(path)).isFile();
}

// Blanks around the name and letter case are ignored, so both "x.rpt " and "X.RPT" pass.
bool terminaEnRpt(const QString& name)
{
    return name.trimmed().endsWith(QLatin1String(".RPT"), Qt::CaseInsensitive);
}

// Reads the SISTEMA column of the type's V_TA_CPTE row and compares the trimmed text with
// "Compras", ignoring case.
bool esCompras(const QString& tipo)
{
    const QString sistema = gUtilidades().ValorCampo(gDB().DatosTabla(
        QStringLiteral("V_TA_CPTE"), tipo, QStringLiteral("SISTEMA"), QStringLiteral("Codigo")));
    return sistema.trimmed().compare(QLatin1String("Compras"), Qt::CaseInsensitive) == 0;
}

// A voucher report name of a type of 2, 3 or 4 characters, "-" and one letter: the type.
QString tipoDeNombreCorto(const QString& nombre)
{
    // "FC-A" (4 characters, dash second from last) gives "FC", and "EEFC-E" gives "EEFC". "FC-AB"
    // has no dash in that place, so it gives an empty text.
    const qsizetype n = nombre.size();
    if (n >= 4 && n <= 6 && nombre.at(n - 2) == u'-')
        return nombre.left(n - 2);
    return QString();
}

// The column's value as text, converted by ValorCampo.
QString campo(AdoRecordset& rs, const QString& nombre)
{
    return gUtilidades().ValorCampo(rs.Fields(nombre).Value());
}

// The statement for the TA_REPORTES row of one name, with the name quoted by literal(). The row is
// read without locks.
QString sqlReportes(const QString& nombre)
{
    return QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = ")
        + literal(nombre);
}

} // namespace

// Turns the file that a report row names into a full definition path, writes it back into
// ArchivoRep and returns it. NombreBase names the default form "<reports folder><NombreBase>.rpt"
// and appears in the operator's messages. An empty name falls back to the default, then to the
// type's short form, then to the purchases form. A missing file is reported and replaced by the
// default; a file that exists but will not open is reported and kept.
QString ResuelveArchivoReporte(QString& ArchivoRep, const QString& NombreBase)
{
    // The results of these steps are never checked here. A step that fails leaves its variable as
    // it stood, and the resolution goes on.
    Steps pasos = Steps::silent();
    const QString carpeta = RutasReporte::carpetaReportes();
    const QString porDefecto = carpeta + NombreBase + QStringLiteral(".rpt");

    // The stored name goes through RutasReporte::archivoDeLaBase before any test. If that step
    // fails, the name stays as given.
    pasos.run([&] { ArchivoRep = RutasReporte::archivoDeLaBase(ArchivoRep); });

    if (ArchivoRep.isEmpty()) {
        ArchivoRep = porDefecto;
        // Starts as missing, so a check that fails leads on to the fallbacks.
        bool falta = true;
        pasos.run([&] { falta = !esArchivoNormal(ArchivoRep); });
        if (falta) {
            // For example, NombreBase "FC-A" without FC-A.rpt tries "<folder>FC.RPT". If that is
            // missing as well, ArchivoRep is emptied and the purchases test below runs on "FC".
            const QString tipoCorto = tipoDeNombreCorto(NombreBase);
            if (!tipoCorto.isEmpty()) {
                const QString candidato = carpeta + tipoCorto + QStringLiteral(".RPT");
                ArchivoRep = esArchivoNormal(candidato) ? candidato : QString();
            } else {
                // Names that are longer, or have no dash in that place, take the purchases form
                // when NombreBase itself is a purchases type.
                ArchivoRep.clear();
                pasos.run([&] {
                    if (esCompras(NombreBase))
                        ArchivoRep = carpeta + QStringLiteral("CpteCompras.RPT");
                });
            }
            if (ArchivoRep.isEmpty()) {
                // The part before the first dash, or the whole name when it has none; "FCC-X2"
                // gives "FCC".
                const QString tipo = NombreBase.section(u'-', 0, 0);
                pasos.run([&] {
                    if (esCompras(tipo))
                        ArchivoRep = carpeta + QStringLiteral("CpteCompras.RPT");
                });
            }
        }
    }

    // "Factura" becomes "<folder>Factura.rpt", and "C:\Forms\Factura" becomes
    // "C:\Forms\Factura.rpt". When every fallback left the name empty, the result is
    // "<folder>.rpt".
    if (!terminaEnRpt(ArchivoRep)) {
        // A full path only lacks its extension; a bare name is a definition of the reports folder.
        ArchivoRep = (RutasReporte::esAbsoluta(ArchivoRep) ? ArchivoRep : carpeta + ArchivoRep)
            + QStringLiteral(".rpt");
    } else if (!RutasReporte::esAbsoluta(ArchivoRep.trimmed())) {
        // The suite's workstations ran with the program folder as the current folder, so a name
        // with extension and no folder meant a definition beside the program.
        ArchivoRep = carpeta + ArchivoRep;
    }

    // Starts as present, so a check that fails produces no message.
    bool existe = true;
    pasos.run([&] { existe = ModArchivos::ExisteArchivo(ArchivoRep); });
    // MotivoNoSeAbre is asked only about a file that exists. A non-empty reason is reported and
    // the path is kept.
    if (const QString motivo = existe ? QString() : ModArchivos::MotivoNoSeAbre(ArchivoRep);
        !motivo.isEmpty()) {
        // The form is there: the report settings are not what to check.
        MsgBox(QStringLiteral("No se puede abrir el Archivo ") + ArchivoRep + QStringLiteral(" (")
                + NombreBase + QStringLiteral("): ") + motivo,
            Msg::Critical + Msg::OkOnly, QStringLiteral("Aviso al Operador"));
    } else if (!existe) {
        MsgBox(QStringLiteral("No se encuentra el Archivo ") + ArchivoRep + QStringLiteral(" (")
                + NombreBase + QStringLiteral(")")
                + QStringLiteral(" por favor verifique la configuración de Reportes")
                + QStringLiteral("\r\n") + QStringLiteral(" Se tomara en su lugar el formulario ")
                + porDefecto,
            Msg::Critical + Msg::OkOnly, QStringLiteral("Aviso al Operador"));
        // The default is used without being checked again.
        ArchivoRep = porDefecto;
    }
    return ArchivoRep;
}

// Returns the definition file of report NombreRep and, when Archivos is given, fills entries 1 to
// 4 with the files of its copies. IdComprobante selects the delivery-note and electronic forms.
// NombreRep is rewritten along the way: electronic names lose their "EE" prefix, and an empty
// Puesto turns the name into "<PC>|<user>|<name>". If the first step fails, the result is empty.
QString NombreReporte(QString& NombreRep, const QString& Puesto, ArchivosCopias* Archivos,
    const QString& IdComprobante)
{
    // The result of every run is checked here: a step that fails returns, through salir, what has
    // been resolved so far.
    Steps pasos = reportAs(QStringLiteral("NombreReporte$"));
    QString resultado;
    QString ClavePC;
    QString TipoBase;
    QString NombreBase;
    QString FechaCpte;
    bool EsElectronico = false;
    bool hallado = false;
    bool halladoConCopias = false;
    AdoRecordset rs;

    // Each call resolves a copy of the text, so ResuelveArchivoReporte's write-back never changes
    // the row's value.
    auto resolver = [&](const QString& archivo) {
        QString ruta = archivo;
        return ResuelveArchivoReporte(ruta, NombreBase);
    };
    // Gives all four copies the same file. Does nothing when the caller asked for no copies.
    auto copias = [&](const QString& ruta) {
        if (Archivos)
            for (int k = 1; k <= 4; ++k)
                (*Archivos)[k] = ruta;
    };
    // Takes the files of the first row of a TA_REPORTES statement: the report and, when the caller
    // wants them, its four copies; with `repiteAnterior` an empty copy column repeats the copy
    // before it. False when the statement finds no row.
    auto tomaFila = [&](const QString& sql, bool repiteAnterior) {
        // rs is shared by every tomaFila call; salir closes it on the way out.
        gDB().AbrirRecordset(sql, rs);
        if (rs.Bof())
            return false;
        hallado = true;
        resultado = resolver(campo(rs, QStringLiteral("Archivo")));
        if (Archivos) {
            (*Archivos)[1] = resolver(campo(rs, QStringLiteral("Archivo")));
            for (int k = 2; k <= 4; ++k) {
                const QString valor = campo(rs, QStringLiteral("Archivo%1").arg(k));
                (*Archivos)[k]
                    = repiteAnterior && valor.isEmpty() ? (*Archivos)[k - 1] : resolver(valor);
            }
        }
        return true;
    };
    auto cerrar = [&] { gDB().CierraRecordset(rs); };
    auto salir = [&] {
        cerrar();
        return resultado;
    };

    // The workstation name in upper case, used to build per-workstation configuration keys.
    if (!pasos.run([&] { ClavePC = gEntorno().NombrePC().toUpper().trimmed(); }))
        return salir();
    // The voucher type: "FC-A" gives "FC". A name without a dash leaves TipoBase empty, and the
    // electronic query below then looks for an empty TC.
    if (NombreRep.contains(u'-'))
        TipoBase = NombreRep.section(u'-', 0, 0);

    // Electronic voucher: its date picks the form with or without the QR code.
    if (!pasos.run([&] {
            AdoRecordset electronico;
            QString sql = QStringLiteral("select * from V_MV_CPTE_ELECTRONICOS WHERE TC=")
                + literal(TipoBase) + QStringLiteral(" AND IDCOMPROBANTE=")
                + literal(IdComprobante.trimmed());
            gDB().AbrirRecordset(sql, electronico);
            // A row marks the voucher as electronic, and its date is kept for the QR cut-off.
            if (!electronico.Bof()) {
                EsElectronico = true;
                FechaCpte = campo(electronico, QStringLiteral("Fecha_CPTE"));
            }
            gDB().CierraRecordset(electronico);
        }))
        return salir();

    static const QStringList Electronicos { QStringLiteral("EEFC-E"), QStringLiteral("EENC-E"),
        QStringLiteral("EEND-E") };
    // "EEFC-E" becomes "FC-E", so the lookups and the electronic form use the plain voucher's
    // name. The match ignores case.
    if (Electronicos.contains(NombreRep, Qt::CaseInsensitive))
        NombreRep = NombreRep.mid(2);
    NombreBase = NombreRep;

    // An empty Puesto keys the first lookup to this PC and Windows user, for example
    // "<PC>|<user>|FC-A".
    if (Puesto.trimmed().isEmpty()) {
        if (!pasos.run([&] {
                NombreRep
                    = gEntorno().NombrePC() + u'|' + gEntorno().UsuarioWindows() + u'|' + NombreRep;
            }))
            return salir();
    }

    // The workstation's (or the caller's) own row: every copy column stands for itself.
    if (!pasos.run([&] {
            // halladoConCopias notes that the copies came from the workstation's row. It later
            // keeps the electronic branch from replacing them when the voucher's unit is unknown.
            if (tomaFila(sqlReportes(NombreRep.trimmed()), false) && Archivos)
                halladoConCopias = true;
        }))
        return salir();

    // The shared row: an empty copy column repeats the copy before it.
    if (!hallado && !pasos.run([&] { tomaFila(sqlReportes(NombreBase.trimmed()), true); }))
        return salir();

    // Payment orders print with the settlement form when they have no row of their own.
    if (!hallado && NombreBase.compare(QLatin1String("LiqOpg"), Qt::CaseInsensitive) == 0
        && !pasos.run([&] {
               // Either name may match; tomaFila takes the first row read.
               tomaFila(QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  "
                                       "WHERE NOMBRE = 'OPG-X' OR NOMBRE = 'PG-X' "),
                   false);
           }))
        return salir();

    // No row at all: the report and each copy take the default that ResuelveArchivoReporte gives
    // for the base name. Each of these five resolutions can warn the operator separately.
    if (!hallado && !pasos.run([&] {
            resultado = resolver(QString());
            if (Archivos)
                for (int k = 1; k <= 4; ++k)
                    (*Archivos)[k] = resolver(QString());
        }))
        return salir();

    // Delivery notes of a business unit print with the unit's own form when it has one.
    if (TipoBase.trimmed().compare(QLatin1String("RM"), Qt::CaseInsensitive) == 0
        && IdComprobante.endsWith(u'R', Qt::CaseInsensitive)) {
        QString unidad;
        if (!pasos.run([&] {
                // The business unit of the voucher, read from V_MV_CPTE with TC 'RM'.
                unidad = gUtilidades().ValorCampo(gDB().DatosTabla(QStringLiteral("V_MV_CPTE"),
                    IdComprobante, QStringLiteral("UNEGOCIO"), QStringLiteral("IDCOMPROBANTE"),
                    Value(qint32(8)),
                    QStringLiteral(" TC='RM' AND IDCOMPROBANTE=") + literal(IdComprobante)));
            }))
            return salir();
        if (!unidad.trimmed().isEmpty() && !pasos.run([&] {
                AdoRecordset un;
                QString sql = QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE CODIGO=")
                    + literal(gUtilidades().FormateaCodigo(unidad, 4));
                gDB().AbrirRecordset(sql, un);
                const QString ruta
                    = un.Bof() ? QString() : campo(un, QStringLiteral("ruta_reporte"));
                gDB().CierraRecordset(un);
                // A unit with its own folder changes only the copies, and only when the form is
                // there. It stops here even when the form is absent, and resultado keeps the row's
                // file.
                if (!ruta.trimmed().isEmpty()) {
                    const QString archivo
                        = gUtilidades().RutaConBarra(RutasReporte::carpetaDeLaBase(ruta.trimmed()))
                        + FormularioRemito;
                    if (ModArchivos::ExisteArchivo(archivo))
                        copias(archivo);
                    return;
                }
                // Otherwise the general forms folder is tried. A form found there replaces both
                // the report and its copies.
                const QString configurada = Configuracion::Cfg(ClaveRutaFormularios);
                if (configurada.trimmed().isEmpty())
                    return;
                const QString archivo = gUtilidades().RutaConBarra(
                                            RutasReporte::carpetaDeLaBase(configurada.trimmed()))
                    + FormularioRemito;
                if (ModArchivos::ExisteArchivo(archivo)) {
                    resultado = archivo;
                    copias(archivo);
                }
            }))
            return salir();
    }

    // Electronic invoices print with the forms of their own folder.
    if (EsElectronico) {
        QString FechaQR;
        QString CarpetaFormularios;
        // The workstation's key "<PC>_RUTA_FORMULARIOS_EFACTURA" wins over the general key. When
        // both are empty, CarpetaFormularios stays empty and the forms are left as they were.
        auto carpetaConfigurada = [&] {
            const QString propia = Configuracion::Cfg(ClavePC + u'_' + ClaveRutaFormularios);
            if (!propia.trimmed().isEmpty()) {
                CarpetaFormularios = propia.trimmed();
                return;
            }
            const QString general = Configuracion::Cfg(ClaveRutaFormularios);
            if (!general.trimmed().isEmpty())
                CarpetaFormularios = general.trimmed();
        };
        if (!pasos.run([&] {
                FechaQR = Configuracion::Cfg(QStringLiteral("FechaInicioeFacQR")).trimmed();
                if (FechaQR.isEmpty())
                    FechaQR = FechaQRPorDefecto;
            }))
            return salir();
        if (!pasos.run([&] {
                // Without a voucher id there is no unit to ask, so the configured folder is used.
                if (IdComprobante.trimmed().isEmpty()) {
                    carpetaConfigurada();
                    return;
                }
                AdoRecordset un;
                // Units are matched by point of sale, which is the first four characters of the
                // voucher id, trimmed.
                QString sql = QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV)=")
                    + literal(IdComprobante.left(4).trimmed());
                gDB().AbrirRecordset(sql, un);
                if (un.Bof()) {
                    gDB().CierraRecordset(un);
                    // A voucher whose copies came from the workstation's own row keeps them when
                    // its unit is not found.
                    if (!halladoConCopias)
                        carpetaConfigurada();
                    return;
                }
                const Value usaefc = un.Fields(QStringLiteral("usaefc")).Value();
                const QString ruta = campo(un, QStringLiteral("ruta_reporte")).trimmed();
                gDB().CierraRecordset(un);
                // A unit that issues electronic invoices reads 1, or true (-1) where the column
                // is a bit; anything else does not.
                bool ok = false;
                const double marca = gUtilidades().ValorCampo(usaefc).trimmed().toDouble(&ok);
                // "1" and "-1" count as issuing, and so does a true boolean. "0", text that is not
                // a number, or an empty value do not.
                const bool emite = (usaefc.type() == ValueType::Boolean && usaefc.toBool())
                    || (ok && (marca == 1 || marca == -1));
                // A unit that does not issue electronic invoices, or that has no folder, uses the
                // configured folder instead.
                if (emite && !ruta.isEmpty())
                    CarpetaFormularios = ruta;
                else
                    carpetaConfigurada();
            }))
            return salir();

        if (!CarpetaFormularios.isEmpty()) {
            QString nombre;
            if (!pasos.run([&] {
                    // For base name "FC-A" the form is "<folder>eFC-A.RPT".
                    nombre = gUtilidades().RutaConBarra(
                                 RutasReporte::carpetaDeLaBase(CarpetaFormularios))
                        + u'e' + NombreBase + QStringLiteral(".RPT");
                }))
                return salir();
            if (!pasos.run([&] {
                    // An unreadable voucher date or cut-off raises a type mismatch. That fails the
                    // step and returns the result chosen before the electronic form.
                    const QDate cpte = gUtilidades().LeeFecha(FechaCpte);
                    const QDate corte = gUtilidades().LeeFecha(FechaQR);
                    if (!cpte.isValid() || !corte.isValid())
                        throw RuntimeError(
                            RuntimeError::TypeMismatch, QStringLiteral("No coinciden los tipos"));
                    // Only the extension: a folder holding ".rpt" in its name stays as it is.
                    if (cpte < corte && terminaEnRpt(nombre))
                        nombre = nombre.left(nombre.size() - 4) + QStringLiteral("_SINQR.RPT");
                }))
                return salir();
            if (!pasos.run([&] {
                    // The electronic form replaces the report and all copies. A missing form falls
                    // back to the base name's default.
                    resultado = resolver(nombre);
                    copias(resultado);
                }))
                return salir();
        }
    }

    // The normal exit also closes rs.
    return salir();
}

} // namespace ArchivosReporte
