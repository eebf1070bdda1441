#pragma once

#include "contactblock.h"
#include "editorform.h"

// The controls that the press-release and the article/blog windows share, from either window's
// layout; the press release adds its summary and about-us boxes.
template <class Ui>
EditorForm::Controls linkedDocumentControls(Ui* ui)
{
    EditorForm::Controls c = EditorForm::sharedControls(ui->picHeader, ui->contactBlock, ui->Category, ui->Title);
    const ContactBlock* contact = ui->contactBlock;
    c.links = {{ui->Word1, ui->Link1}, {ui->Word2, ui->Link2}, {ui->Word3, ui->Link3}};
    c.clearedByNew = {ui->Category,
                      ui->Title,
                      ui->Content,
                      ui->Word1,
                      ui->Word2,
                      ui->Word3,
                      ui->Link1,
                      ui->Link2,
                      ui->Link3,
                      ui->MetaKeyword,
                      ui->MetaDescription,
                      contact->AuthorName,
                      contact->Position,
                      contact->Company,
                      contact->Email,
                      contact->Country,
                      contact->Website,
                      contact->ContactNumber,
                      contact->LogoFileName,
                      contact->Logo};
    c.contentTests = {ui->Category, ui->Title, ui->Content};
    return c;
}
