// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/column_names.h"

#include <cstddef>

namespace {

// By field, in ImportField's order.
const std::vector<std::string_view> kOtherNames[kImportFieldCount] = {
    {"name", "film", "movie", "titel", "titre", "t\xC3\xADtulo", "titulo", "titolo", "naam",
     "film title", "movie title", "filmtitel", "nom", "nombre", "nome"},
    {"owned by", "besitzer", "eigent\xC3\xBCmer", "propri\xC3\xA9taire", "proprietaire",
     "propietario", "due\xC3\xB1o", "proprietario", "eigenaar", "bezitter"},
    {"stunden", "heures", "horas", "ore", "uren"},
    {"minuten", "minutos", "minuti"},
    {"sekunden", "secondes", "segundos", "secondi", "seconden"},
    {"year made",
     "released",
     "release year",
     "production year",
     "year of release",
     "jahr",
     "erscheinungsjahr",
     "produktionsjahr",
     "ann\xC3\xA9"
     "e",
     "annee",
     "ann\xC3\xA9"
     "e de sortie",
     "a\xC3\xB1o",
     "anno",
     "jaar",
     "release date",
     "date released",
     "erscheinungsdatum",
     "date de sortie",
     "fecha de estreno",
     "data di uscita",
     "releasedatum"},
    {"runtime",
     "running time",
     "run time",
     "duration",
     "playing time",
     "mins",
     "min",
     "time",
     "l\xC3\xA4nge",
     "laenge",
     "laufzeit",
     "dauer",
     "spieldauer",
     "spielzeit",
     "film length",
     "dur\xC3\xA9"
     "e",
     "duree",
     "temps",
     "duraci\xC3\xB3n",
     "duracion",
     "durata",
     "lengte",
     "speelduur",
     "duur",
     "looptijd"},
};

// The English names a message lists for a field, its own first.
const std::vector<std::string_view> kNamesSaid[kImportFieldCount] = {
    {"Title", "Name", "Film", "Movie"},
    {"Owner", "Owned by"},
    {"Hours"},
    {"Minutes"},
    {"Seconds"},
    {"Year", "Year made", "Released", "Release Date"},
    {"Length", "Runtime", "Running time", "Duration"},
};

// Parts of names that show a column means a field, though its header is none of the names: a
// column left out with one of them, for a field without a column, is refused rather than lost.
// One that begins with a blank must begin a word ("Playing time in min", not "Admin").
const std::vector<std::string_view> kLookAlike[kImportFieldCount] = {
    {"title", "titel", "titre", "t\xC3\xADtul", "titul", "titol", "name", "naam", "film", "movie"},
    {"owner", "besitz", "eigent", "propri", "due\xC3\xB1", "eigenaar"},
    {},
    {},
    {},
    {"year", "jahr",
     "ann\xC3\xA9"
     "e",
     "annee", "a\xC3\xB1o", "anno", "jaar", "released", "release"},
    {"length",
     "runtime",
     "run time",
     "running",
     "duration",
     "dauer",
     "l\xC3\xA4nge",
     "laenge",
     "laufzeit",
     "spiel",
     "dur\xC3\xA9"
     "e",
     "duree",
     "durac",
     "durat",
     "duur",
     "lengte",
     " min",
     " time",
     "zeit",
     "tiempo",
     "tempo",
     "tijd"},
};

// A unit after a name, in parentheses or brackets: "(min)", "[mins]", "(h:mm)".
constexpr std::string_view kUnits[] = {
    "min",     "mins",  "minutes",  "minuten", "minutos", "minuti", "m",       "h:mm",
    "h:mm:ss", "hh:mm", "hh:mm:ss", "hours",   "h",       "std",    "stunden", "s",
};

std::size_t indexOf(ImportField field) {
  return static_cast<std::size_t>(field);
}

}  // namespace

const std::vector<std::string_view>& otherNamesOf(ImportField field) {
  return kOtherNames[indexOf(field)];
}

std::string knownNames(ImportField field) {
  const std::vector<std::string_view>& names = kNamesSaid[indexOf(field)];
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += names[i];
  }
  return list;
}

const std::vector<std::string_view>& lookAlikeOf(ImportField field) {
  return kLookAlike[indexOf(field)];
}

bool isUnitName(std::string_view unit) {
  for (const std::string_view known : kUnits) {
    if (unit == known) return true;
  }
  return false;
}
