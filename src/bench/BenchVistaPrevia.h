#pragma once

class QTextStream;
struct ReportJobRequest;

// The preview window's path, for rp_bench: the job laid out into the preview's own document as
// the screen destination does, its pages and records, with the window built over it at the size
// it takes on a 1366x768 screen (never shown), then page 1, the middle page and the last page
// drawn by the window's own view. Prints the run's line on `salida`: pages, time to the first
// page and to the last, peak memory once laid out and after the drawing, each drawing's time and
// the room the window's scratch files take. Answers the program's exit status (0, or 1 with the
// failure on `errores`).
int corridaVistaPrevia(ReportJobRequest pedido, QTextStream& salida, QTextStream& errores);
