/*
 * Equips input lines with completion, a nick suffix and a spell checker, both as pages appear and
 * when settings change. All lines borrow one checker owned here, so they must drop their pointers
 * before it is destroyed. The page set is walked even in the destructor and therefore has to
 * outlive this object.
 */
#include "chat/InputAssist.h"

#include "chat/ConversationPage.h"
#include "chat/PageCompletion.h"
#include "chat/PageSet.h"
#include "platform/HunspellSpellChecker.h"
#include "view/InputLine.h"

InputAssist::InputAssist(PageSet& pages, const brevlan::DataFolder& folder,
                         const MakeSpellChecker& makeChecker)
    : m_pages(pages), m_folder(folder), m_makeChecker(makeChecker) {
    m_settings.load(m_folder.configIni());
    // Must follow the load, because it reads the spelling switch from the settings.
    openDictionary();
    // A page makes its input line when first shown; the line is equipped then.
    connect(&pages, &PageSet::pageCreated, this, [this](ConversationPage* page) {
        // Covers a line made later; the direct call below covers one that already exists.
        connect(page, &ConversationPage::editMade, this, [this, page] { equip(page); });
        equip(page);
    });
}

void InputAssist::setSettings(const brevlan::InputSettings& settings) {
    m_settings = settings;
    openDictionary();
    for (int i = 0; i < m_pages.count(); ++i) {
        auto* line = qobject_cast<InputLine*>(m_pages.page(i)->editIfMade());
        if (!line)
            continue;
        line->setNickSuffix(m_settings.nickSuffix);
        // Switching spelling off only detaches the checker. It stays loaded, so switching it on
        // again needs no second opening.
        line->setSpellChecker(m_settings.spellCheck ? m_checker.get() : nullptr);
    }
}

void InputAssist::equip(ConversationPage* page) const {
    auto* line = qobject_cast<InputLine*>(page->editIfMade());
    if (!line)
        return;
    line->setCompletionSource(std::make_unique<PageCompletion>(m_pages, *page));
    line->setNickSuffix(m_settings.nickSuffix);
    line->setSpellChecker(m_settings.spellCheck ? m_checker.get() : nullptr);
}

// Opened once at most: without an installed dictionary spelling stays off.
void InputAssist::openDictionary() {
    if (!m_settings.spellCheck || m_dictionaryTried)
        return;
    // Set before the attempt, so a failed opening is not repeated on each settings change.
    m_dictionaryTried = true;
    auto checker = m_makeChecker ? m_makeChecker() : brevlan::openHunspell(m_folder);
    if (checker)
        m_checker = std::make_unique<brevlan::CachedSpellChecker>(std::move(checker));
}

InputAssist::~InputAssist() {
    for (int i = 0; i < m_pages.count(); ++i)
        if (auto* line = qobject_cast<InputLine*>(m_pages.page(i)->editIfMade()))
            line->setSpellChecker(nullptr);
}

bool InputAssist::store() const {
    return m_settings.store(m_folder.configIni());
}
