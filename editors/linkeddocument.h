#pragma once

#include "categories.h"
#include "editorform.h"
#include "services/countries.h"

#include <QComboBox>

// The controls that the press-release and the article/blog windows share, bound from either
// window's layout; the press release adds its summary and about-us boxes.
template <class Ui>
EditorForm::Controls LinkedDocumentControls(Ui* ui)
{
    for (const QString& category : CategoryList())
        ui->Category->addItem(category, 0);
    ui->Country->addItems(CountryList());
    ui->Category->setCurrentIndex(-1);
    ui->Country->setCurrentIndex(-1);

    EditorForm::Controls c;
    c.Category = ui->Category;
    c.Title = ui->Title;
    c.Country = ui->Country;
    c.AuthorName = ui->AuthorName;
    c.Position = ui->Position;
    c.Company = ui->Company;
    c.Email = ui->Email;
    c.Website = ui->Website;
    c.ContactNumber = ui->ContactNumber;
    c.LogoFileName = ui->LogoFileName;
    c.Logo = ui->Logo;
    c.LogoSection = ui->LogoSection;
    c.New = ui->New;
    c.Open = ui->Open;
    c.Save = ui->Save;
    c.Upload = ui->Upload;
    c.Close = ui->Close;
    c.OpenLogo = ui->OpenLogo;
    c.ClearLogo = ui->ClearLogo;
    c.links = {{ui->Word1, ui->Link1}, {ui->Word2, ui->Link2}, {ui->Word3, ui->Link3}};
    c.elements = {
        {QStringLiteral("category"), ui->Category},     {QStringLiteral("title"), ui->Title},
        {QStringLiteral("content"), ui->Content},       {QStringLiteral("mkeyword"), ui->MetaKeyword},
        {QStringLiteral("mdescription"), ui->MetaDescription},
        {QStringLiteral("contactname"), ui->AuthorName}, {QStringLiteral("position"), ui->Position},
        {QStringLiteral("company"), ui->Company},       {QStringLiteral("email"), ui->Email},
        {QStringLiteral("country"), ui->Country},       {QStringLiteral("website"), ui->Website},
        {QStringLiteral("contactno"), ui->ContactNumber}, {QStringLiteral("logo"), ui->LogoFileName},
    };
    c.pictures = {{QStringLiteral("logo"), ui->Logo}};
    c.clearedByNew = {ui->Category,   ui->Title,           ui->Content,     ui->Word1,    ui->Word2,
                      ui->Word3,      ui->Link1,           ui->Link2,       ui->Link3,    ui->MetaKeyword,
                      ui->MetaDescription, ui->AuthorName, ui->Position,    ui->Company,  ui->Email,
                      ui->Country,    ui->Website,         ui->ContactNumber, ui->LogoFileName, ui->Logo};
    c.contentTests = {ui->Category, ui->Title, ui->Content};
    return c;
}
