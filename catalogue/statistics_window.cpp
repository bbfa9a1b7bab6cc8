// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/statistics_window.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "catalogue/record_table_model.h"
#include "catalogue/videos_text.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_text.h"

namespace {

// Counts the rows the model shows and presents the result as a summary line, two bar charts and a
// table. recount() tallies the rows once into stats_ and fills all four from it, so their numbers
// agree. While the window is visible the model's rowsFound signal recounts at once; while it is
// hidden the signal only sets stale_, which showCounted() checks before it shows the window.
// BarChart keeps its own bars and paints them anew from the widget's current width, font and
// palette.
QString hoursText(std::int64_t seconds) {
  return QString::fromStdString(lengthTextOfSeconds(seconds));
}

QString decadeText(std::int32_t decade) {
  return QObject::tr("%1s").arg(decade);
}

QString totalText(const LengthTotal& total) {
  return QObject::tr("%1, %2").arg(videosText(total.videos), hoursText(total.seconds));
}

// The number goes in first, then the three texts in a single arg() call. A title that itself holds
// "%3" is therefore printed as it is and not taken for a placeholder.
QString videoText(const NumberedVideo& video) {
  return QObject::tr("%1 %2 (%3), %4")
      .arg(video.number)
      .arg(QString::fromStdString(displayText(video.record.titleText())),
           QString::fromStdString(displayText(video.record.ownerText())),
           QString::fromStdString(lengthText(video.record.getLength())));
}

constexpr int kBarHeight = 18;
constexpr int kGap = 6;

}  // namespace

BarChart::BarChart(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setAccessibleName(title);
  setMinimumWidth(320);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BarChart::setBars(std::vector<Bar> bars) {
  bars_ = std::move(bars);
  QStringList said;
  for (const Bar& bar : bars_) said << bar.name + QStringLiteral(": ") + bar.said;
  // The chart's numbers for a screen reader, which sees no bars.
  setAccessibleDescription(said.join(QStringLiteral("; ")));
  // The height asked for depends on the number of bars, so the layout has to ask again. update()
  // is needed as well, since new values with the same number of bars leave the size unchanged.
  updateGeometry();
  update();
}

// One line for the title and one for each bar, in the same steps paintEvent() uses: 5 bars give 6
// * (18 + 6) + 6 = 150 pixels.
QSize BarChart::sizeHint() const {
  const int lines = static_cast<int>(bars_.size()) + 1;
  return {420, lines * (kBarHeight + kGap) + kGap};
}

void BarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics metrics = fontMetrics();
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(0, 0, width(), kBarHeight), Qt::AlignLeft | Qt::AlignVCenter, title_);
  painter.setFont(font());
  // A first pass over the bars finds the widest texts and the largest value, because every bar's
  // place and scale depend on them.
  int nameWidth = 0, saidWidth = 0;
  double most = 0;
  for (const Bar& bar : bars_) {
    nameWidth = std::max(nameWidth, metrics.horizontalAdvance(bar.name));
    saidWidth = std::max(saidWidth, metrics.horizontalAdvance(bar.said));
    most = std::max(most, bar.value);
  }
  // A little over the widest name: a text given just its own width may be elided.
  nameWidth = std::min(nameWidth + metrics.averageCharWidth(), width() / 3);
  const int left = nameWidth + kGap;
  // What the longest bar may take once names, numbers and gaps have their space: at width 420,
  // with nameWidth 80 and saidWidth 120, left is 86 and room is 420 - 86 - 120 - 12 = 202. The
  // floor of 10 keeps a narrow widget from giving a negative length.
  const int room = std::max(10, width() - left - saidWidth - 2 * kGap);
  const QColor fill = palette().color(QPalette::Highlight);
  int y = kBarHeight + kGap;
  for (const Bar& bar : bars_) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, y, nameWidth, kBarHeight), Qt::AlignRight | Qt::AlignVCenter,
                     metrics.elidedText(bar.name, Qt::ElideRight, nameWidth));
    // A value of 3 where the largest is 12 gets 202 * 3 / 12, cut to 50 pixels. When the values
    // are all zero, most is 0 and the division is skipped; the fill below is still one pixel wide,
    // so the group leaves a mark.
    const int length = most > 0 ? static_cast<int>(room * std::max(0.0, bar.value) / most) : 0;
    painter.fillRect(QRect(left, y + 2, std::max(length, 1), kBarHeight - 4), fill);
    // The numbers follow the end of their own bar, not a common column. As room leaves out
    // saidWidth, they fit beside the longest bar too.
    painter.drawText(QRect(left + length + kGap, y, saidWidth + kGap, kBarHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, bar.said);
    y += kBarHeight + kGap;
  }
}

StatisticsWindow::StatisticsWindow(const RecordTableModel* model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(tr("Statistics"));
  setObjectName(QStringLiteral("statistics"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Must come after the interaction flags: selecting by keyboard gives a label click focus only,
  // and Tab would then pass it by.
  summary_->setFocusPolicy(Qt::StrongFocus);
  decades_ = new BarChart(tr("Videos per decade"), this);
  decades_->setObjectName(QStringLiteral("decades"));
  owners_ = new BarChart(tr("Videos per owner"), this);
  owners_->setObjectName(QStringLiteral("owners"));
  table_ = new QTableWidget(0, 4, this);
  table_->setObjectName(QStringLiteral("numbers"));
  table_->setAccessibleName(tr("Videos per decade and per owner"));
  table_->setHorizontalHeaderLabels({tr("Group"), tr("Videos"), tr("Total length"), tr("Of all")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

  auto* charts = new QHBoxLayout;
  // Aligned to the top, each chart keeps its own height, so the two titles stay level when one
  // chart has more bars.
  charts->addWidget(decades_, 1, Qt::AlignTop);
  charts->addWidget(owners_, 1, Qt::AlignTop);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addLayout(charts);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);
  // A sort shows the same videos: their numbers stay.
  connect(model_, &RecordTableModel::rowsFound, this, [this] {
    if (isVisible()) {
      recount();
    } else {
      stale_ = true;
    }
  });
  resize(860, 620);
}

// Counts before showing, so the window does not appear with old numbers. Called while the window
// is already open, it just brings it to the front.
void StatisticsWindow::showCounted() {
  if (stale_) recount();
  show();
  raise();
  activateWindow();
}

void StatisticsWindow::recount() {
  stale_ = false;
  // In the file's order: of equal lengths the first in the file is the longest or shortest.
  std::vector<std::uint32_t> rows = model_->rows();
  // Sorts a copy; the order of the table on screen is untouched.
  std::sort(rows.begin(), rows.end());
  StatsTally tally;
  // Indices start at 0 and the numbers shown at 1, so index 0 is video 1. The sum is made in 64
  // bits, where the largest 32-bit index does not wrap round to 0.
  for (const std::uint32_t index : rows)
    tally.add(model_->records()[index], index + std::uint64_t{1});
  stats_ = tally.result();

  const std::uint64_t all = model_->records().size();
  const LengthTotal& total = stats_.all;
  // Equal counts mean that no video is hidden. An empty collection takes this branch too, as 0
  // equals 0.
  QString text = total.videos == all ? tr("All %1 of the collection").arg(videosText(all))
                                     : tr("%1 shown of %2").arg(videosText(total.videos)).arg(all);
  text += tr(", total length %1 (%2), on average %3.")
              .arg(QString::fromStdString(lengthInWords(total.seconds)), hoursText(total.seconds),
                   hoursText(total.averageSeconds()));
  // With no video counted there is no longest or shortest one to name.
  if (total.videos > 0) {
    text += tr(" Longest: %1. Shortest: %2.")
                .arg(videoText(stats_.longest), videoText(stats_.shortest));
  }
  summary_->setText(text);
  summary_->setAccessibleName(text);

  std::vector<BarChart::Bar> decades, owners;
  for (const DecadeTotal& decade : stats_.decades) {
    decades.push_back({decadeText(decade.decade), static_cast<double>(decade.total.videos),
                       totalText(decade.total)});
  }
  for (const OwnerTotal& owner : stats_.owners) {
    owners.push_back({QString::fromStdString(owner.owner), static_cast<double>(owner.total.videos),
                      totalText(owner.total)});
  }
  // Passed as copies, because the sizes of both lists are still needed for the table's row count.
  decades_->setBars(decades);
  owners_->setBars(owners);

  // The rows must exist before put() fills them: setItem() does not add rows by itself.
  table_->setRowCount(static_cast<int>(decades.size() + owners.size()));
  int row = 0;
  // Fills the next row and moves `row` on, so the order of the calls below is the order of the
  // table: decades first, then owners.
  const auto put = [&](const QString& group, const LengthTotal& part) {
    // 3 videos of 8 read "37.5 %". Without videos the cell stays empty, which also avoids a
    // division by zero.
    const QString share =
        total.videos > 0 ? QStringLiteral("%1 %").arg(100.0 * part.videos / total.videos, 0, 'f', 1)
                         : QString();
    const QString cells[] = {group, QString::number(part.videos), hoursText(part.seconds), share};
    for (int column = 0; column < 4; ++column) {
      // The table takes ownership of the item and deletes the one that was in the cell before.
      auto* item = new QTableWidgetItem(cells[column]);
      if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, column, item);
    }
    ++row;
  };
  for (const DecadeTotal& decade : stats_.decades) put(decadeText(decade.decade), decade.total);
  for (const OwnerTotal& owner : stats_.owners) {
    put(tr("Owner %1").arg(QString::fromStdString(owner.owner)), owner.total);
  }
}
