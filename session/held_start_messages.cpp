// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "session/held_start_messages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

// A message handler is a plain function, so what it works with is the file's own.
struct Holding {
  std::function<std::optional<int>()> refuse;
  std::vector<HeldMessage> held;
  QtMessageHandler previous = nullptr;
} holding;

void PassOn() {
  for (const HeldMessage& message : std::exchange(holding.held, {})) {
    const QMessageLogContext context(message.file.constData(), message.line,
                                     message.function.constData(), message.category.constData());
    holding.previous(message.type, context, message.text);
  }
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    holding.held.push_back(
        {type, context.file, context.function, context.category, context.line, text});
    return;
  }
  // Qt aborts once this returns: the start cannot go on.
  if (const std::optional<int> code = holding.refuse()) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(*code);
  }
  PassOn();
  holding.previous(type, context, text);
}

}  // namespace

HeldStartMessages::HeldStartMessages(std::function<std::optional<int>()> refuse) {
  holding.refuse = std::move(refuse);
  holding.previous = qInstallMessageHandler(Hold);
}

HeldStartMessages::~HeldStartMessages() {
  qInstallMessageHandler(holding.previous);
  PassOn();
  holding.refuse = nullptr;
}
