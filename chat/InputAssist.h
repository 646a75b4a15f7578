// What every page's input line gets beyond Enter: Tab completion from its
// page, and spelling against the one shared dictionary. Holds the input
// line's settings ([Brevlan_Input] in Config.ini) and the dictionary, which
// is left out when the settings switch spelling off or none is installed.
#pragma once

#include "platform/DataFolder.h"
#include "platform/SpellChecker.h"
#include "view/InputSettings.h"

#include <QObject>
#include <functional>
#include <memory>

class ConversationPage;
class PageSet;

class InputAssist : public QObject {
    Q_OBJECT
public:
    using MakeSpellChecker = std::function<std::unique_ptr<brevlan::SpellChecker>()>;

    // Loads the settings from folder's Config.ini and equips every page that
    // pages creates from now on; makeChecker (Hunspell when empty) gives the
    // dictionary.
    InputAssist(PageSet& pages, const brevlan::DataFolder& folder,
                const MakeSpellChecker& makeChecker = {});
    // The lines keep no pointer to the dictionary past this.
    ~InputAssist() override;

    const brevlan::InputSettings& settings() const { return m_settings; }
    // New settings, applied at once to every page's input line; switching
    // spelling on opens the dictionary when none is open yet.
    void setSettings(const brevlan::InputSettings& settings);
    // Writes [Brevlan_Input]; false when Config.ini could not be written.
    bool store() const;

private:
    // Equips one page's input line, if made, with the settings in force.
    void equip(ConversationPage* page) const;
    // The dictionary, opened when spelling is on and none is open yet.
    void openDictionary();

    PageSet& m_pages;
    brevlan::DataFolder m_folder;
    brevlan::InputSettings m_settings;
    MakeSpellChecker m_makeChecker;
    bool m_dictionaryTried = false;
    std::unique_ptr<brevlan::SpellChecker> m_checker;
};
