// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "vcl/qtext.h"

#include <QStringDecoder>

#include "storage/rules/display_text.h"

namespace vcl {

QString ToQString(const AnsiString& text) {
  // displayText is UTF-8 throughout. A leading byte order mark is a character of the text, as
  // the companion exports it, not a mark to drop.
  const std::string utf8 = displayText(text.str());
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

AnsiString FromQString(const QString& text) {
  return AnsiString(text.toStdString());
}

}  // namespace vcl
