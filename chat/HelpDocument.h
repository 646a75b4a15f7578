// The help document: written once per run into a private folder of the
// user's runtime (or temporary) folder, opened with the system's handler,
// kept while the browser may still be starting, and removed with its folder
// when this object goes (the program's exit).
#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

class HelpDocument {
public:
    HelpDocument();
    ~HelpDocument();

    // Writes the document when it is not there yet and opens it.
    void open();
    // The document's path while it exists (empty before the first opening).
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};
