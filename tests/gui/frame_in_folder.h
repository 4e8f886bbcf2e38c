#pragma once
// The frame of one window test case, started in a temporary folder of its own that is the
// current folder while the case runs.
#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "gui/viewer/frame_form.h"

namespace vellumark::gui {

// A new folder, a new `Answers` interaction and a shown frame it answers for.
template <typename Answers>
void startFrameInNewFolder(std::unique_ptr<QTemporaryDir>& folder,
                           std::unique_ptr<Answers>& answers, std::unique_ptr<TFrameForm>& frame) {
    folder = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(folder->path());
    answers = std::make_unique<Answers>();
    frame = std::make_unique<TFrameForm>(*answers, std::filesystem::path());
    frame->resize(1000, 700);
    frame->show();
}

// The frame goes before the interaction it talks to.
template <typename Answers>
void closeFrame(std::unique_ptr<Answers>& answers, std::unique_ptr<TFrameForm>& frame) {
    frame.reset();
    answers.reset();
}

}  // namespace vellumark::gui
