// The settings window as the main window's parts read it: a check box's
// state, or a fallback while there is no settings window (tests, exit).
#pragma once

#include "tools/SettingsDialog.h"

#include <QCheckBox>
#include <QPointer>

class SettingsLink {
public:
    void setDialog(SettingsDialog* dialog) { m_dialog = dialog; }
    SettingsDialog* dialog() const { return m_dialog.data(); }

    bool checked(QCheckBox* SettingsDialog::*box, bool fallback) const {
        return m_dialog ? (m_dialog.data()->*box)->isChecked() : fallback;
    }

private:
    QPointer<SettingsDialog> m_dialog;
};
