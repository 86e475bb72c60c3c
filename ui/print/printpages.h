// The printed pages, painted on a printer or a PDF writer at its resolution
// and paper: the month on one page (its sheet as the window draws it, below
// or beside it the principal phases, the eclipses and apsides and the days'
// moonrises and moonsets) and the year on two (the twelve months as small
// sheets; the principal phases by lunation with the eclipses and supermoons).
// Every page ends with the footer (place and zone) and its number.
//
// The pages are laid out in millimetres from the paper's paintable area, so
// that A4 and Letter, portrait and landscape all hold everything: where the
// texts do not fit at their size they are set smaller, never cut.
#pragma once

#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>
#include <QString>

#include <atomic>

#include <functional>
#include <optional>

#include "print/printdocument.h"

namespace quendar {

// Paints pages first_page..last_page (1-based; 0 for the first or last one)
// of document on device, which is not yet painted on.  Returns false when
// the device could not be painted on or failed while it was (a printer
// gone, a file not written).
bool paint_print_document(QPagedPaintDevice& device, const PrintDocument& document, int first_page = 0,
                          int last_page = 0);

// Draws the month's sheet into target (of the sheet's proportions): its
// lines, then each day's photograph in its place.
void draw_month_sheet(QPainter& painter, const QRectF& target, const MonthPrint& month);

// Writes the document as a PDF file at path with the given paper and
// resolution, through the one file writer (files/filewriter.h): the file appears whole or not at all, and
// an existing file is replaced only by a complete one.  Returns nullopt, or
// the German reason it could not be written.  Once cancelled (if given) is
// true by the end of the painting, nothing is written and an existing file
// stays as it was.
std::optional<QString> write_pdf_file(const QString& path, const PrintDocument& document, const QPageLayout& layout,
                                      int resolution, int first_page = 0, int last_page = 0,
                                      const std::atomic<bool>* cancelled = nullptr);

// The paper of a new print: A4 portrait, Letter where the locale measures
// in inches.
QPageLayout default_page_layout();

}  // namespace quendar
