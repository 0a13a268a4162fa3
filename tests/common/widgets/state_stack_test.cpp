// The shared stack of loading, empty, error and content faces.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>

#include <map>

#include "common/widgets/state_stack.h"

TEST(StateStack, MakesEachFaceOnceAndShowsItByState) {
  StateStack stack;
  std::map<ViewState, int> made;
  for (ViewState state : {ViewState::loading, ViewState::content, ViewState::empty, ViewState::error}) {
    stack.setFace(state, [&made, state](QWidget* parent) {
      ++made[state];
      return new QLineEdit(parent);
    });
  }
  QSignalSpy changes(&stack, &StateStack::stateChanged);
  // A screen's usual run: loading, content, a reload, an empty filter, an error, content again.
  const ViewState run[] = {ViewState::loading, ViewState::content, ViewState::loading, ViewState::content,
                           ViewState::empty,   ViewState::error,   ViewState::error,   ViewState::content};
  std::map<ViewState, QWidget*> first;
  for (ViewState state : run) {
    stack.setState(state);
    ASSERT_EQ(stack.state(), state);
    QWidget* face = stack.current();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face, stack.face(state));
    if (!first.count(state)) first[state] = face;
    EXPECT_EQ(face, first[state]) << "a face was made again";
    for (const auto& [other, widget] : first) EXPECT_EQ(widget->isVisibleTo(&stack), other == state);
  }
  for (const auto& [state, count] : made) EXPECT_EQ(count, 1);
  EXPECT_EQ(changes.size(), 6);  // setting the state it already has tells nobody
}

TEST(StateStack, ContentKeepsWhatTheUserDidAcrossStates) {
  StateStack stack;
  stack.setFace(ViewState::content, [](QWidget* parent) { return new QLineEdit(parent); });
  stack.setState(ViewState::content);
  auto* edit = qobject_cast<QLineEdit*>(stack.current());
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("typed"));
  stack.setState(ViewState::loading);
  stack.setState(ViewState::content);
  EXPECT_EQ(qobject_cast<QLineEdit*>(stack.current())->text(), QStringLiteral("typed"));
}

TEST(StateStack, StandardFacesAndReplacedFaces) {
  StateStack stack;
  for (ViewState state : {ViewState::loading, ViewState::empty, ViewState::error, ViewState::content}) {
    stack.setState(state);
    EXPECT_NE(stack.current(), nullptr);
  }
  // Replacing the face now shown drops the old one and shows the new one at once.
  QPointer<QWidget> old = stack.current();
  stack.setFace(ViewState::content, [](QWidget* parent) { return new QLineEdit(parent); });
  EXPECT_TRUE(old.isNull());
  EXPECT_NE(qobject_cast<QLineEdit*>(stack.current()), nullptr);
  // Replacing a face not shown makes the new one only when its state comes.
  int made = 0;
  QPointer<QWidget> error = stack.face(ViewState::error);
  stack.setFace(ViewState::error, [&made](QWidget* parent) {
    ++made;
    return new QWidget(parent);
  });
  EXPECT_TRUE(error.isNull());
  EXPECT_EQ(made, 0);
  stack.setState(ViewState::error);
  EXPECT_EQ(made, 1);
}
