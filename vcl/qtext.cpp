#include "vcl/qtext.h"

#include <QStringDecoder>

namespace vcl {

QString ToQString(const AnsiString& text) {
  const QByteArrayView bytes(text.c_str(), text.Length());
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(bytes);
  if (!utf8.hasError()) return decoded;
  return QString::fromLatin1(bytes);
}

AnsiString FromQString(const QString& text) {
  return AnsiString(text.toStdString());
}

}  // namespace vcl
