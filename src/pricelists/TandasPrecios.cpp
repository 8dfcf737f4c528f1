/*
 * Holds a cost analysis's price rows in bounded batches, each sorted by article and, once another
 * batch follows, appended to one scratch file as length-prefixed records; Mezcla then merges the
 * batches back through a priority queue on the article key. agrega and termina must run before any
 * Mezcla is built, since Mezcla reads m_tramos, m_tanda, m_listas and the shared file as they
 * stand. With no batch written, Mezcla walks the in-memory batch as its single source.
 */
#include "pricelists/TandasPrecios.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "reportengine/OutputFile.h"

namespace {

// A date of the scratch file when there is none.
constexpr qint64 SinFecha = std::numeric_limits<qint64>::min();

TandasPrecios::FalloArchivo fallo(const QString& accion, const QString& motivo)
{
    return { QStringLiteral("No se pudo %1 el archivo temporal del análisis de costos: %2")
                 .arg(accion, motivo) };
}

// Copies the value's bytes as they lie in memory; leeDato reads them back with the same layout,
// which holds because the file never outlives the process.
template <typename T> void agregaDato(QByteArray& bytes, T dato)
{
    bytes.append(reinterpret_cast<const char*>(&dato), sizeof dato);
}

template <typename T> T leeDato(const char*& p)
{
    T dato;
    std::memcpy(&dato, p, sizeof dato);
    p += sizeof dato;
    return dato;
}

// The count is in QChar units, so "Día" writes 3 and then 6 bytes.
void agregaTexto(QByteArray& bytes, const QString& texto)
{
    agregaDato(bytes, qint32(texto.size()));
    bytes.append(
        reinterpret_cast<const char*>(texto.constData()), texto.size() * qsizetype(sizeof(QChar)));
}

QString leeTexto(const char*& p)
{
    const auto n = leeDato<qint32>(p);
    QString texto(reinterpret_cast<const QChar*>(p), n);
    p += qsizetype(n) * qsizetype(sizeof(QChar));
    return texto;
}

// Only the Julian day and the milliseconds since midnight are kept, so leeFecha rebuilds the date
// in UTC rather than in the original time spec.
void agregaFecha(QByteArray& bytes, const QDateTime& fecha)
{
    agregaDato(bytes, fecha.isValid() ? fecha.date().toJulianDay() : SinFecha);
    agregaDato(bytes, qint32(fecha.isValid() ? fecha.time().msecsSinceStartOfDay() : 0));
}

// What is written of a date is its day and time: read back without the local time's rules,
// which would cost more than the row.
QDateTime leeFecha(const char*& p)
{
    const auto dia = leeDato<qint64>(p);
    const auto ms = leeDato<qint32>(p);
    if (dia == SinFecha)
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(dia), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

} // namespace

// A negative size is taken as 0, which keeps every row in memory.
TandasPrecios::TandasPrecios(qsizetype porTanda)
    : m_porTanda(std::max<qsizetype>(porTanda, 0))
{
}

void TandasPrecios::agrega(PrecioLeido precio)
{
    ++m_cantidad;
    m_tanda.push_back(std::move(precio));
    if (m_porTanda > 0 && qsizetype(m_tanda.size()) >= m_porTanda)
        guardaTanda();
}

void TandasPrecios::termina()
{
    // With no batch written yet the rows stay in memory, only sorted; otherwise a non-empty
    // remainder becomes the last batch.
    if (m_tramos.empty())
        ordena();
    else if (!m_tanda.empty())
        guardaTanda();
}

// Equal articles keep the order they were read in.
void TandasPrecios::ordena()
{
    std::stable_sort(m_tanda.begin(), m_tanda.end(),
        [](const PrecioLeido& a, const PrecioLeido& b) { return a.clave < b.clave; });
}

void TandasPrecios::guardaTanda()
{
    QString motivo;
    // The file is created only with the first batch; later batches append to it.
    if (m_tramos.empty()
        && !OutputFile::createScratch(QStringLiteral("analisis"), m_archivo, nullptr, &motivo))
        throw fallo(QStringLiteral("crear"), motivo);
    ordena();
    const qint64 inicio = m_escrito;
    QByteArray bytes;
    for (const PrecioLeido& p : m_tanda) {
        const qsizetype comienzo = bytes.size();
        // A placeholder for the record's length, patched once the record is complete.
        agregaDato(bytes, qint32(0));
        // The list text is kept once per column group instead of in every record, so a later row's
        // text for the same group replaces the earlier one.
        m_listas[p.grupo.n] = p.grupo.lista;
        bytes.append(char(p.grupo.n));
        agregaTexto(bytes, p.clave);
        agregaTexto(bytes, p.articulo);
        agregaDato(bytes, p.grupo.utilidad.raw());
        agregaDato(bytes, p.grupo.precio.raw());
        agregaFecha(bytes, p.grupo.desde);
        agregaFecha(bytes, p.grupo.hasta);
        const qint32 largo = qint32(bytes.size() - comienzo - qsizetype(sizeof(qint32)));
        std::memcpy(bytes.data() + comienzo, &largo, sizeof largo);
        // Flushes every mebibyte so that a large batch never builds one huge buffer.
        if (bytes.size() >= (1 << 20))
            escribe(bytes);
    }
    escribe(bytes);
    // Records the batch's byte range, which Mezcla uses as its start and end.
    m_tramos.emplace_back(inicio, m_escrito);
    m_tanda.clear();
}

void TandasPrecios::escribe(QByteArray& bytes)
{
    QString motivo;
    if (!OutputFile::writeAll(m_archivo, bytes, &motivo))
        throw fallo(QStringLiteral("escribir"), motivo);
    m_escrito += bytes.size();
    bytes.clear();
}

TandasPrecios::Mezcla::Mezcla(TandasPrecios& tandas)
    : m_tandas(tandas)
    , m_fuentes(std::max<size_t>(tandas.m_tramos.size(), 1))
    , m_cola(Orden { this })
{
    if (tandas.m_tramos.empty()) {
        if (!tandas.m_tanda.empty())
            m_cola.push(0);
        return;
    }
    // The merge reads every batch at once: their buffers share a few megabytes.
    const qint64 bufer
        = std::clamp<qint64>((4 << 20) / qint64(tandas.m_tramos.size()), 4 << 10, 64 << 10);
    for (size_t i = 0; i < m_fuentes.size(); ++i) {
        Fuente& f = m_fuentes[i];
        f.posicion = tandas.m_tramos[i].first;
        f.fin = tandas.m_tramos[i].second;
        f.bloque = bufer;
        if (lee(f))
            m_cola.push(int(i));
    }
}

bool TandasPrecios::Mezcla::siguiente(std::vector<PrecioLeido>& precios)
{
    precios.clear();
    while (!m_cola.empty()) {
        const int i = m_cola.top();
        Fuente& f = m_fuentes[size_t(i)];
        // Stops at the first key differing from the collected one, so each call returns one
        // article.
        if (!precios.empty() && actual(f).clave != precios.front().clave)
            break;
        m_cola.pop();
        precios.push_back(actual(f));
        if (avanza(f))
            m_cola.push(i);
    }
    return !precios.empty();
}

bool TandasPrecios::Mezcla::Orden::operator()(int a, int b) const
{
    const int c = m->actual(m->m_fuentes[size_t(a)])
                      .clave.compare(m->actual(m->m_fuentes[size_t(b)]).clave);
    // priority_queue puts its greatest element on top, so answering "a after b" brings the
    // smallest key up first, and on equal keys the lower index, which is the earlier batch.
    return c != 0 ? c > 0 : a > b;
}

const PrecioLeido& TandasPrecios::Mezcla::actual(const Fuente& f) const
{
    return m_tandas.m_tramos.empty() ? m_tandas.m_tanda[f.indice] : f.precio;
}

bool TandasPrecios::Mezcla::avanza(Fuente& f)
{
    if (m_tandas.m_tramos.empty())
        return ++f.indice < m_tandas.m_tanda.size();
    return lee(f);
}

// At least `n` bytes of the batch at hand in the buffer, or false at the batch's end.
bool TandasPrecios::Mezcla::asegura(Fuente& f, qint64 n)
{
    // Consumed bytes are dropped first; the read then covers at least what is missing, or a whole
    // block, but never past the batch's end. For example, with n = 4, 1 byte left and 3 bytes
    // remaining in the batch, the read is 3 bytes.
    if (f.datos.size() - f.leido >= n)
        return true;
    f.datos.remove(0, f.leido);
    f.leido = 0;
    const qint64 falta = std::min(std::max(n - f.datos.size(), f.bloque), f.fin - f.posicion);
    if (f.datos.size() + falta < n)
        return false;
    QFile& archivo = m_tandas.m_archivo;
    const qsizetype antes = f.datos.size();
    f.datos.resize(antes + qsizetype(falta));
    if (!archivo.seek(f.posicion) || archivo.read(f.datos.data() + antes, falta) != falta)
        throw fallo(QStringLiteral("leer"), OutputFile::reasonFor(archivo));
    f.posicion += falta;
    return true;
}

bool TandasPrecios::Mezcla::lee(Fuente& f)
{
    qint32 largo = 0;
    if (!asegura(f, sizeof largo))
        return false;
    std::memcpy(&largo, f.datos.constData() + f.leido, sizeof largo);
    // A length reaching past the batch's end means the record was cut short.
    if (!asegura(f, qint64(sizeof largo) + largo))
        throw fallo(QStringLiteral("leer"), QStringLiteral("está incompleto"));
    const char* p = f.datos.constData() + f.leido + sizeof largo;
    f.leido += qsizetype(sizeof largo) + largo;
    PrecioLeido& precio = f.precio;
    // The group number is stored as a single byte, mirroring bytes.append(char(n)).
    const int n = *p++;
    precio.grupo.n = n;
    precio.grupo.lista = m_tandas.m_listas[n];
    precio.clave = leeTexto(p);
    precio.articulo = leeTexto(p);
    precio.grupo.utilidad = Currency::fromRaw(leeDato<qint64>(p));
    precio.grupo.precio = Currency::fromRaw(leeDato<qint64>(p));
    precio.grupo.desde = leeFecha(p);
    precio.grupo.hasta = leeFecha(p);
    return true;
}
