/*
 * Turns a Status into at most two texts and shows them one after another, each box waiting for its
 * answer.
 */
#include "lister_qt/message_box_qt.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "foundation/status_texts.h"

namespace {

void runErrorBox(QWidget* owner, const char* text) {
    QMessageBox::critical(owner ? owner->window() : nullptr, QString::fromUtf8(ErrorBoxCaption), QString::fromUtf8(text));
}

}  // namespace

ErrorBoxQt showErrorBoxQt = runErrorBox;

void showStatusQt(Status status, QWidget* owner) {
    const char* texts[2];
    // With a count of zero the loop shows no box.
    const int count = statusTexts(status, texts);
    for (int i = 0; i < count; ++i) showErrorBoxQt(owner, texts[i]);
}
