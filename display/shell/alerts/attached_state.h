#pragma once
// State of one feature kept on a window without a member of the window's class: a child object
// of type T, made at the first use and destroyed with the window.
#include <QObject>

template <class T>
T& AttachedState(QObject& owner) {
  const QString name = QString::fromLatin1(T::staticMetaObject.className());
  if (auto* existing = owner.findChild<T*>(name, Qt::FindDirectChildrenOnly)) return *existing;
  auto* state = new T(&owner);
  state->setObjectName(name);
  return *state;
}
