#pragma once
#include "ui/RowSetModel.h"

#include <QString>
#include <QVector>

// Statements of the partner list and the columns that show their rows.
namespace ParceiroSql {

// Partners with an active service of the company, one row per partner and
// physician ("PARTNER - PHYSICIAN" when it has physicians). The company's
// prices are an exists test, not a join over every price grouped afterwards;
// one partner's physicians come by id.
QString base(int empresa);
// The search over partner and physician names and specialities, words in the
// typed order; empty for a blank text.
QString condicao(const QString& busca);
QString ordem();
QString lista(int empresa, const QString& busca);
// The same list joined over every price and grouped: the plain form, slower,
// kept to check the one above against.
QString juncao(int empresa, const QString& busca);

// The list's grid columns over the rows of lista().
QVector<ui::GridColumn> colunas();

} // namespace ParceiroSql
