#pragma once

#include "editorform.h"

// What the press-release and the article/blog kinds share: the flags of their dialogs.
inline EditorKind linkedDocumentKind()
{
    EditorKind kind;
    kind.openFlags = pl::cdlOFNNoChangeDir | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist;
    kind.pictureFlags = pl::cdlOFNHideReadOnly | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist | pl::cdlOFNExplorer;
    return kind;
}

// The controls that the press-release and the article/blog windows share, bound from either
// window's layout; the press release adds its summary and about-us boxes.
template <class Ui>
EditorForm::Controls linkedDocumentControls(Ui* ui)
{
    EditorForm::Controls c = sharedEditorControls(ui);
    c.links = {{ui->Word1, ui->Link1}, {ui->Word2, ui->Link2}, {ui->Word3, ui->Link3}};
    c.clearedByNew = {ui->Category,        ui->Title,      ui->Content,       ui->Word1,        ui->Word2,
                      ui->Word3,           ui->Link1,      ui->Link2,         ui->Link3,        ui->MetaKeyword,
                      ui->MetaDescription, ui->AuthorName, ui->Position,      ui->Company,      ui->Email,
                      ui->Country,         ui->Website,    ui->ContactNumber, ui->LogoFileName, ui->Logo};
    c.contentTests = {ui->Category, ui->Title, ui->Content};
    return c;
}
