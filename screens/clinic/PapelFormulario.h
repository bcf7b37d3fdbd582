#pragma once
#include <QImage>

// Pictures of the two blank paper forms the clinic fills in by hand, drawn
// in code as portrait A4 pages (width x 1.414): the hospitalization sheet and
// the medical prescription. Shown by the forms launcher.
namespace PapelFormulario {

QImage FichaInternamento(int largura = 620);
QImage PrescricaoMedica(int largura = 620);

} // namespace PapelFormulario
