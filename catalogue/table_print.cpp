// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/table_print.h"

#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>

#include "storage/rules/display_text.h"
#include "storage/rules/record_text.h"

namespace {

// The columns' shares of the width, and their headings, as the table shows them.
constexpr std::array<int, 5> kShares = {8, 40, 26, 12, 8};
// In the order of kShares and of recordCells(), as one column number indexes all three. The macro
// only marks the texts for translation; tr() looks them up when printing, under the same
// "TablePrint" context.
const char* const kHeadings[] = {
    QT_TRANSLATE_NOOP("TablePrint", "No."), QT_TRANSLATE_NOOP("TablePrint", "Title"),
    QT_TRANSLATE_NOOP("TablePrint", "Owner"), QT_TRANSLATE_NOOP("TablePrint", "Length"),
    QT_TRANSLATE_NOOP("TablePrint", "Year")};

QString tr(const char* text) {
  return QCoreApplication::translate("TablePrint", text);
}

}  // namespace

std::array<QString, 5> recordCells(const Selection& record, std::uint64_t index) {
  return {QString::number(index + 1), QString::fromStdString(displayText(record.titleText())),
          QString::fromStdString(displayText(record.ownerText())),
          QString::fromStdString(lengthText(record.getLength())),
          QString::number(record.getYear())};
}

// Works out the line height, the rows per page and the number of pages first, as each footer names
// the total. Then it paints page by page, with `next` carrying the position in the rows from one
// page to the following one.
bool printTable(const PrintedTable& table, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(9);
  painter.setFont(font);
  // Measured for the device, whose resolution differs from the screen's; all heights and widths
  // below are in its units.
  const QFontMetrics metrics(font, &device);
  const QRect page = painter.viewport();
  const int line = metrics.height() + metrics.height() / 3;
  // Heading (title, date), column headings, and a footer line for the page's number.
  const int top = 2 * line + line / 2;
  const int bottom = page.height() - line;
  // At least one row, so that the division below has no zero divisor and each page moves on. With
  // 40 rows a page, 39 videos and the totals fit on one page, while 40 videos need a second.
  const int perPage = std::max(1, (bottom - top) / line);
  const std::size_t count = table.rows.size();
  // The totals need a line of their own after the last video.
  const std::size_t pages =
      (count + 1 + static_cast<std::size_t>(perPage) - 1) / static_cast<std::size_t>(perPage);
  std::array<int, 6> x{};
  // The sum of kShares, 8 + 40 + 26 + 12 + 8, and to be changed along with it: otherwise the last
  // column ends short of the page's edge or beyond it.
  const int shares = 94;
  // x holds the columns' edges, one more than there are columns: a page 940 wide gives 0, 80, 480,
  // 740, 860 and 940.
  for (std::size_t c = 0; c < kShares.size(); ++c) {
    x[c + 1] = x[c] + page.width() * kShares[c] / shares;
  }
  const QString date = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
  const auto cell = [&](int column, int y, const QString& text, bool bold = false) {
    // One character narrower than the column, so that a right-aligned number does not touch the
    // text after it.
    const QRect place(x[column], y, x[column + 1] - x[column] - metrics.averageCharWidth(), line);
    const bool number = column != 1 && column != 2;
    QFont face = font;
    face.setBold(bold);
    painter.setFont(face);
    painter.drawText(place, Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft),
                     metrics.elidedText(text, Qt::ElideRight, place.width()));
  };
  std::size_t next = 0;
  for (std::size_t at = 1; at <= pages; ++at) {
    // The painter starts on the first page; asking for a new one there would leave a blank sheet.
    if (at > 1) device.newPage();
    QFont heading = font;
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(QRect(0, 0, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     table.title);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, page.width(), line), Qt::AlignRight | Qt::AlignVCenter, date);
    for (int column = 0; column < 5; ++column)
      cell(column, line + line / 2, tr(kHeadings[column]), true);
    painter.drawLine(0, top - 2, page.width(), top - 2);
    int y = top;
    for (int row = 0; row < perPage && next < count; ++row, ++next) {
      // The number printed is the video's place in the collection, not its line on paper: rows {4,
      // 0} print as 5 and 1.
      const std::uint32_t index = table.rows[next];
      const std::array<QString, 5> cells = recordCells(table.records[index], index);
      for (int column = 0; column < 5; ++column)
        cell(column, y, cells[static_cast<std::size_t>(column)]);
      y += line;
    }
    painter.setFont(font);
    // When the last videos fill the page, the totals wait for the next one, which has no rows.
    // Moving `next` past count keeps them from being painted twice.
    if (next == count && y + line <= bottom) {
      painter.drawLine(0, y + 2, page.width(), y + 2);
      painter.drawText(QRect(0, y + 4, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                       table.totals);
      next = count + 1;  // said
    }
    painter.drawText(QRect(0, bottom, page.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                     tr("Page %1 of %2").arg(at).arg(pages));
  }
  return painter.end();
}
