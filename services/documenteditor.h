#pragma once

#include "platform/form.h"

#include <functional>

// A document editor as the tree menu sees it: a window with the two public members it calls.
class DocumentEditor : public pl::Form {
    Q_OBJECT

public:
    virtual void NewFile() = 0;
    virtual void OpenFile() = 0;

protected:
    using pl::Form::Form;
};

enum class DocumentKind { PressRelease, Article, ClassifiedAds };

// The editor of a kind, its one instance, made on first use. The program's start hands the main
// window the editors' own; a test may hand it stand-ins.
using DocumentEditorFactory = std::function<DocumentEditor&(DocumentKind)>;
