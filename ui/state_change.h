// SPDX-License-Identifier: MIT
#pragma once
// One step of a window's undo: the state before and after a change, put
// back by the window's own function. Keystrokes in one field merge into one
// step when they carry the same merge id.

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <utility>

namespace pelka {

template <typename State>
class StateChange : public QUndoCommand {
public:
    using Apply = std::function<void(const State&)>;

    // Pushed after the change is made: the first redo does nothing.
    StateChange(const QString& text, State before, State after, Apply apply, int mergeId = -1)
        : QUndoCommand(text),
          before_(std::move(before)),
          after_(std::move(after)),
          apply_(std::move(apply)),
          mergeId_(mergeId) {}

    void undo() override { apply_(before_); }
    void redo() override {
        if (done_) apply_(after_);
        done_ = true;
    }
    int id() const override { return mergeId_; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = dynamic_cast<const StateChange*>(other);
        if (later == nullptr || mergeId_ < 0 || later->mergeId_ != mergeId_) return false;
        after_ = later->after_;
        return true;
    }

private:
    State before_;
    State after_;
    Apply apply_;
    int mergeId_;
    bool done_ = false;
};

}  // namespace pelka
