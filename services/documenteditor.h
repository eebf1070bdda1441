#pragma once

// What the tree menu asks of a document editor, which it reaches by the editor's name alone.
class DocumentEditor {
public:
    virtual void NewFile() = 0;
    virtual void OpenFile() = 0;

protected:
    ~DocumentEditor() = default;
};
