#pragma once

#include "editorform.h"

// What the press-release and the article/blog kinds share: the flags of their dialogs and the
// article/blog's elements, to which the press release adds its own. The owner is read first;
// the save writes the title before the category.
inline EditorKind linkedDocumentKind()
{
    EditorKind kind;
    kind.openFlags = pl::cdlOFNNoChangeDir | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist;
    kind.pictureFlags = pl::cdlOFNHideReadOnly | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist | pl::cdlOFNExplorer;
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    kind.schema = {
        // element       control            text   read write
        {"memberid",     nullptr,           cdata, 1,   1},
        {"category",     "Category",        plain, 2,   3},
        {"title",        "Title",           cdata, 3,   2},
        {"content",      "Content",         cdata, 4,   4},
        {"mkeyword",     "MetaKeyword",     plain, 5,   5},
        {"mdescription", "MetaDescription", plain, 6,   6},
        {"contactname",  "AuthorName",      plain, 7,   7},
        {"position",     "Position",        plain, 8,   8},
        {"company",      "Company",         cdata, 9,   9},
        {"email",        "Email",           plain, 10,  10},
        {"country",      "Country",         plain, 11,  11},
        {"website",      "Website",         plain, 12,  12},
        {"contactno",    "ContactNumber",   plain, 13,  13},
        {"logo",         "LogoFileName",    plain, 14,  14, "Logo"},
    };
    // clang-format on
    return kind;
}

// Puts an element into a schema at its places; the elements at or after them move one place on.
inline void insertElement(QList<ElementRow>& schema, const ElementRow& row)
{
    for (ElementRow& other : schema) {
        if (row.readAt > 0 && other.readAt >= row.readAt)
            ++other.readAt;
        if (row.writeAt > 0 && other.writeAt >= row.writeAt)
            ++other.writeAt;
    }
    schema.append(row);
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
