// The translations of the program are resources of this library (":/i18n/corvanel_fr.qm").
// Nothing to run: linking the library registers them.
namespace corvanel
{
int TranslationsLinked = 1;
}
