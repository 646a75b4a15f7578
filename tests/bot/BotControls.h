// The bot window's controls, found by their object names as a user-facing
// test reaches them.
#pragma once

#include "bot/BotWindow.h"
#include "support/FindChild.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

// Looks up the bot window's widgets by object name so that tests can drive them as a user would.
// The named accessors hand a fixed or numbered name to box, radio, edit or list, which search the
// window through the shared child helper with the matching widget type. Nothing is cached, and the
// window is held by reference, so it must outlive this struct.
struct BotControls {
    const BotWindow& form;

    QCheckBox* bot() const { return box("IrcBot_CheckBox"); }
    QRadioButton* allChannels() const { return radio("IrcBot_Channels_RadioButton"); }
    QRadioButton* oneChannel() const { return radio("IrcBot_Channel_RadioButton"); }
    QLineEdit* channel() const { return edit("IrcBot_Channel_Edit"); }
    QCheckBox* kick() const { return box("IrcBot_Kick_CheckBox"); }
    QPlainTextEdit* kickList() const { return list("IrcBot_Kick_Memo"); }
    QLineEdit* kickReason() const { return edit("IrcBot_Kick_Edit"); }
    QCheckBox* op() const { return box("IrcBot_Op_CheckBox"); }
    QPlainTextEdit* opList() const { return list("IrcBot_Op_Memo"); }
    QCheckBox* voice() const { return box("IrcBot_Voice_CheckBox"); }
    QPlainTextEdit* voiceList() const { return list("IrcBot_Voice_Memo"); }
    // k = 1..4
    QLineEdit* commandEdit(int k) const {
        // The number becomes part of the object name: k = 2 asks for IrcBot_Commands_2_Edit.
        // BotSettings counts the same commands from 0, so command 3 is commandText[2].
        return edit(QStringLiteral("IrcBot_Commands_%1_Edit").arg(k));
    }
    QCheckBox* commandBox(int k) const {
        return box(QStringLiteral("IrcBot_Commands_%1_CheckBox").arg(k));
    }

    QCheckBox* box(const QString& name) const {
        return brevlan::test::child<QCheckBox>(form, name);
    }
    QRadioButton* radio(const QString& name) const {
        return brevlan::test::child<QRadioButton>(form, name);
    }
    QLineEdit* edit(const QString& name) const {
        return brevlan::test::child<QLineEdit>(form, name);
    }
    QPlainTextEdit* list(const QString& name) const {
        return brevlan::test::child<QPlainTextEdit>(form, name);
    }
};
