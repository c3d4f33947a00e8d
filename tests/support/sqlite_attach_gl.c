/* A SQLite extension for test targets: attaches the file gl.db beside the main database as the schema
   GL, so that a connection the export opens itself through the SQLite ODBC driver (LoadExt=) reaches
   GL.GL_INTERFACE as on the accounting servers. */
#include <string.h>

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const char* main_file = sqlite3_db_filename(db, "main");
  if (main_file == NULL || main_file[0] == '\0') return SQLITE_OK;
  const char* slash = strrchr(main_file, '/');
  const int folder = slash == NULL ? 0 : (int)(slash - main_file + 1);
  char* sql = sqlite3_mprintf("ATTACH DATABASE '%.*qgl.db' AS GL", folder, main_file);
  if (sql == NULL) return SQLITE_NOMEM;
  const int rc = sqlite3_exec(db, sql, NULL, NULL, error);
  sqlite3_free(sql);
  return rc;
}
