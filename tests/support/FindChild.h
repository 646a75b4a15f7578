// Finds a window's control by its object name, as a user-facing test reaches
// it; a missing control fails the test at once instead of crashing it.
#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace brevlan::test {

template <class T> T* child(const QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (!found) {
        ADD_FAILURE() << "no control " << name.toStdString() << " in "
                      << parent.objectName().toStdString();
        throw std::runtime_error("missing control " + name.toStdString());
    }
    return found;
}

} // namespace brevlan::test
