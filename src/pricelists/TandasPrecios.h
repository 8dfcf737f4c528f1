#pragma once

#include <queue>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include "platform/Value.h"

// One analysed list's columns of an article's row of the cost analysis, as they are written.
struct GrupoFila
{
    int n = 0; // the column group, 1 to 4
    QString lista; // the list's code, or its group's name
    Currency utilidad;
    Currency precio;
    QDateTime desde; // invalid: no offer
    QDateTime hasta;
};

// A price row of one list, computed: its article, the article as the database compares it, and
// the columns it writes.
struct PrecioLeido
{
    QString clave;
    QString articulo;
    GrupoFila grupo;
};

// The price rows of a cost analysis, in batches of a bounded size: each batch is sorted by
// article and, once a later one begins, waits in a scratch file (unnamed, gone with the
// process), so that reading them back merged gives every article's price rows together, in the
// order they were read, whatever the catalogue's size. Rows that fit one batch never touch a file.
class TandasPrecios
{
public:
    // The scratch file could not be written or read: the reason, in the operator's words.
    struct FalloArchivo
    {
        QString mensaje;
    };

    // `porTanda`: the price rows held in memory at once; 0 holds them all.
    explicit TandasPrecios(qsizetype porTanda);

    qint64 cantidad() const { return m_cantidad; }

    // Adds a row. Throws FalloArchivo when a full batch cannot be written out.
    void agrega(PrecioLeido precio);
    // Ends the reading: the last batch sorted, and written out when others were (or throws).
    void termina();

    // Every article's price rows, one article after the other, from the start for each object.
    class Mezcla
    {
    public:
        explicit Mezcla(TandasPrecios& tandas);

        // The next article's price rows in the order they were read; false at the end. Throws
        // FalloArchivo when the scratch file cannot be read.
        bool siguiente(std::vector<PrecioLeido>& precios);

    private:
        // A batch as it is read back: its place in the file and what is read of it.
        struct Fuente
        {
            qint64 posicion = 0;
            qint64 fin = 0;
            qint64 bloque = 0;
            QByteArray datos;
            qsizetype leido = 0;
            size_t indice = 0; // in the batch held in memory
            PrecioLeido precio;
        };

        // The batches in the order they were read come first among an article's rows.
        struct Orden
        {
            Mezcla* m;
            bool operator()(int a, int b) const;
        };

        const PrecioLeido& actual(const Fuente& f) const;
        bool avanza(Fuente& f);
        bool asegura(Fuente& f, qint64 n);
        bool lee(Fuente& f);

        TandasPrecios& m_tandas;
        std::vector<Fuente> m_fuentes;
        std::priority_queue<int, std::vector<int>, Orden> m_cola;
    };

private:
    void ordena();
    void guardaTanda();
    void escribe(QByteArray& bytes);

    qsizetype m_porTanda;
    qint64 m_cantidad = 0;
    std::vector<PrecioLeido> m_tanda;
    QFile m_archivo;
    qint64 m_escrito = 0;
    std::vector<std::pair<qint64, qint64>> m_tramos; // where each batch lies in the file
    QString m_listas[5]; // each list's column text, by its column group
};
