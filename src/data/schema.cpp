/*
 * Defines the tables of two databases, a main one and a reports one, as ordered lists of named,
 * typed columns, and creates them either as new SQLite files or inside existing PostgreSQL
 * databases. schemaTables and ownTables hand out those lists, each built once. createTables turns
 * each list into CREATE TABLE statements for the connection's engine, seeds the schedule master
 * rows, then adds the own tables and finally the lookup indexes; that order matters because one
 * index is on an own table. createDatabaseFile builds a file under a temporary name inside one
 * transaction and renames it into place, and createOnServer does the same work in one transaction
 * per server database. initDatabases and initConfiguredDatabases choose which databases to create
 * and, unless missingOnly is set, refuse before writing when something already exists.
 */
#include "schema.h"

#include "core/appcontext.h"
#include "engine.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace quorva {

namespace {

// Portable type names: every column stores one of these, and createTables passes it through
// ddlType for the connection's engine, so SQLite and PostgreSQL get their own spelling from one
// definition.
const QString kText = QStringLiteral("TEXT");
const QString kText50 = QStringLiteral("VARCHAR(50)");
const QString kNumber = QStringLiteral("DOUBLE PRECISION");
const QString kSingle = QStringLiteral("REAL");
const QString kWhole = QStringLiteral("INTEGER");
const QString kDate = QStringLiteral("DATE");
// kAutoKey serves both keys present on every engine and, through serverOnly, the order columns
// that exist only on a server.
const QString kAutoKey = QStringLiteral("INTEGER PRIMARY KEY");

// Builds an ordinary column present on every engine; names are ASCII and converted with
// fromLatin1, and serverOnly keeps its default of false.
ColumnDef col(const char* name, const QString& type) {
    return {QString::fromLatin1(name), type};
}

// The explicit "table order" of a table that SQLite orders by its rowid.
ColumnDef serverOnly(const char* name) {
    return {QString::fromLatin1(name), kAutoKey, true};
}

// Appends prefix plus number for each i from `from` to `to` inclusive, in ascending order;
// ("frq_vn_cost", 1, 10) gives frq_vn_cost1 through frq_vn_cost10, and `from` greater than `to`
// adds nothing.
void addNumbered(std::vector<ColumnDef>& cols, const char* prefix, int from, int to, const QString& type) {
    for (int i = from; i <= to; ++i)
        cols.push_back({QString::fromLatin1(prefix) + QString::number(i), type});
}

// Appends one column per name, all of one type, keeping the list order, which fixes their stored
// positions.
void addAll(std::vector<ColumnDef>& cols, std::initializer_list<const char*> names, const QString& type) {
    for (const char* n : names)
        cols.push_back(col(n, type));
}

// Same as the list overload, for names held in a vector such as fpa2InfluenceColumns.
void addAll(std::vector<ColumnDef>& cols, const std::vector<const char*>& names, const QString& type) {
    for (const char* n : names)
        cols.push_back(col(n, type));
}

// Builds the main file's tables in creation order; since some columns are read by position, moving
// or inserting a column shifts every position after it.
std::vector<TableDef> mainTables() {
    std::vector<TableDef> t;

    {
        // Positions 0-5 and 9 are read by position by the project register.
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText50),
                                 col("frq_vn_project_name", kText50),
                                 col("frq_vn_project_type", kText50),
                                 col("frq_vn_project_incharge", kText),
                                 col("frq_vn_project_start_date", kDate),
                                 col("frq_vn_project_end_date", kDate),
                                 col("frq_et_gl", kText),
                                 col("frq_et_pm", kText),
                                 col("frq_et_est_tech", kText),
                                 col("frq_vn_estime", kNumber),
                                 col("frq_vn_est_size", kNumber),
                                 col("frq_vn_perdays_fp", kNumber),
                                 col("frq_vn_equi_fp", kNumber),
                                 col("frq_vn_productivity", kNumber),
                                 col("frq_vn_prod_type", kText),
                                 col("frq_vn_pd_cost", kNumber)};
        // Thirty numbered columns follow the sixteen named ones: cost1-10 at positions 16-25,
        // utrt1-10 at 26-35 and qt1-10 at 36-45, so on a server frq_vn_seq lands at 46.
        addNumbered(c, "frq_vn_cost", 1, 10, kText);
        addNumbered(c, "frq_vn_utrt", 1, 10, kNumber);
        addNumbered(c, "frq_vn_qt", 1, 10, kNumber);
        // Last, so no position others rely on moves: the order in which projects were added, which
        // SQLite keeps by itself and a server does not once rows are changed.
        c.push_back(serverOnly("frq_vn_seq"));
        // The third field names frq_vn_seq as the order column even though the column exists only
        // on a server.
        t.push_back({QStringLiteral("project"), c, QStringLiteral("frq_vn_seq")});
    }
    // Keyed by project name (ssu_prjname) rather than id, which is why projectNameColumns lists
    // it; ssu_seq is its server-only order column.
    t.push_back({QStringLiteral("ssu_dtls"),
                 {col("ssu_prjname", kText), col("ssu_module", kText), col("ssu_pe", kText50),
                  col("ssu_nature", kText), col("ssu_nde", kNumber), col("ssu_ade", kNumber),
                  col("ssu_cde", kNumber), serverOnly("ssu_seq")},
                 QStringLiteral("ssu_seq")});
    // Also keyed by project name, with no order column declared.
    t.push_back({QStringLiteral("ssu_summary"),
                 {col("ssu_prjname", kText), col("ssu_size", kNumber),
                  col("ssu_req_name", QStringLiteral("VARCHAR(25)")),
                  col("ssu_des_name", QStringLiteral("VARCHAR(25)")),
                  col("ssu_const_name", QStringLiteral("VARCHAR(25)")),
                  col("ssu_tst_name", QStringLiteral("VARCHAR(25)")), col("ssu_req_prod", kText),
                  col("ssu_des_prod", kText), col("ssu_const_prod", kText), col("ssu_tst_prod", kText),
                  col("ssu_time_unit", kText), col("ssu_tot_effort", kText), col("ssu_wtade", kNumber),
                  col("ssu_wtcde", kNumber)}});
    t.push_back({QStringLiteral("trqvn_companydetails"),
                 {col("frq_vn_companyname", kText), col("frq_vn_address", kText)}});
    t.push_back({QStringLiteral("kvt_labels"), {col("kvt_old_label", kText), col("kvt_new_label", kText)}});
    // The cost item id is an INTEGER PRIMARY KEY on every engine, so unlike frq_vn_seq it is not
    // server-only and doubles as the order column.
    t.push_back({QStringLiteral("trqvn_cost_items"),
                 {col("frq_vn_cst_itm_id", kAutoKey), col("frq_vn_cst_itm_desc", kText50),
                  col("frq_vn_cst_itm_utrt", kNumber)},
                 QStringLiteral("frq_vn_cst_itm_id")});
    {
        // Forty-five columns: the project id, four numbered groups of ten (cost, utrt, qt, amt)
        // and four totals; no order column.
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText)};
        addNumbered(c, "frq_vn_cost", 1, 10, kText);
        addNumbered(c, "frq_vn_utrt", 1, 10, kNumber);
        addNumbered(c, "frq_vn_qt", 1, 10, kNumber);
        addNumbered(c, "frq_vn_amt", 1, 10, kNumber);
        addAll(c, {"frq_vn_pd_cost", "frq_vn_estime", "frq_vn_eff_cost", "frq_vn_tot_cost"}, kNumber);
        t.push_back({QStringLiteral("Report_costing"), c});
    }
    // The trailing number keeps "table order" explicit on every engine; the holiday stays at position 0.
    t.push_back({QStringLiteral("trqvn_holidays"),
                 {col("frq_vn_holiday", kDate), serverOnly("frq_vn_seq")},
                 QStringLiteral("frq_vn_seq")});
    {
        // Thirteen columns: the key, eight REAL columns from frq_vn_kickoff to frq_vn_close, two
        // DOUBLE PRECISION columns, a date and frq_vn_eff_pd as text.
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText)};
        addAll(c,
               {"frq_vn_kickoff", "frq_vn_reqs", "frq_vn_design", "frq_vn_const", "frq_vn_test",
                "frq_vn_docs", "frq_vn_trg", "frq_vn_close"},
               kSingle);
        addAll(c, {"frq_vn_anals", "frq_vn_pgmrs"}, kNumber);
        c.push_back(col("frq_vn_prj_stdt", kDate));
        c.push_back(col("frq_vn_eff_pd", kText));
        t.push_back({QStringLiteral("schedule"), c});
    }
    // The serial number keeps "table order" explicit on every engine.
    t.push_back({QStringLiteral("trqvn_sched_master"),
                 {col("frq_vn_sno", kWhole), col("frq_vn_task", kText), col("frq_vn_percentage", kNumber)},
                 QStringLiteral("frq_vn_sno")});
    t.push_back(
        {QStringLiteral("emptable"),
         {col("empid", kAutoKey), col("ename", QStringLiteral("VARCHAR(30)")),
          col("userid", QStringLiteral("VARCHAR(20)")), col("password", QStringLiteral("VARCHAR(20)")),
          col("empgroup", kText), col("designation", kText), col("location", kText),
          col("status", QStringLiteral("VARCHAR(1)")), col("cname", QStringLiteral("VARCHAR(30)"))}});
    // Keyed by frqet_prjid and listed in projectIdColumns, but mainIndexes gives it no lookup
    // index.
    t.push_back({QStringLiteral("trqet_rp_effcmp"),
                 {col("frqet_prjid", kText), col("frqet_phase", kText), col("frqet_est_effort", kNumber),
                  col("frqet_act_effort", kNumber), col("frqet_variance", kNumber)}});
    t.push_back({QStringLiteral("Trqvn_Task_master"),
                 {col("frq_vn_Phase", kText), col("frq_vn_prjtype", kText), col("frq_vn_Task", kText)}});

    // Tables of the other estimation tools sharing this file.
    t.push_back({QStringLiteral("Report_ObjectPoints"),
                 {col("projectid", kText), col("NewObjectPoints", kNumber), col("TotalObjectPoints", kNumber),
                  col("Productivity", kNumber), col("EffortPerMonth", kNumber)}});
    {
        // Copied by position 2-26: an unset row number and the key come first.
        std::vector<ColumnDef> c{col("frq_vn_recno", kAutoKey), col("projectid", kText)};
        // Twenty-three numeric columns then two text columns, so with recno at 0 and projectid at
        // 1 the copied span 2-26 covers exactly these 25.
        addAll(c, {"EI_Simple",  "EI_Average",   "EI_Complex",  "EO_Simple",  "EO_Average",  "EO_Complex",
                   "EQ_Simple",  "EQ_Average",   "EQ_Complex",  "ILF_Simple", "ILF_Average", "ILF_Complex",
                   "EIF_Simple", "EIF_Average",  "EIF_Complex", "T_UnAdjFP",  "TDI",         "VAF",
                   "T_AdjFP",    "Productivity", "PerDays",     "PerMonths",  "LOC"},
               kNumber);
        addAll(c, {"Language", "Remarks"}, kText);
        t.push_back({QStringLiteral("Report_FP"), c});
    }
    {
        // Copied by position 1-14, key first.
        std::vector<ColumnDef> c{col("Project_Id", kText)};
        // Fourteen numeric columns at positions 1-14, the span the comment above names.
        addAll(c,
               {"UUCW", "UAW", "UUCP", "TFactor", "TCF", "EFactor", "ECF", "AUCP", "Productivity",
                "Effort_Req", "Effort_Months", "Simple_UC", "Average_UC", "Complex_UC"},
               kNumber);
        t.push_back({QStringLiteral("Report_UseCase"), c});
    }
    {
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText), col("frq_vn_task_module", kText),
                                 col("frq_vn_task_name", kText), col("frq_vn_phase_name", kText)};
        addAll(c, {"frq_vn_optimistic", "frq_vn_mostlikely", "frq_vn_pessimistic", "frq_vn_average"},
               kNumber);
        t.push_back({QStringLiteral("trqvn_task_values"), c});
    }
    {
        std::vector<ColumnDef> c{col("Projid", kText), col("frq_vn_mod_name", kText),
                                 col("frq_vn_cmp_name", kText), col("frq_vn_cmp_type", kText)};
        addAll(c, {"frq_min_loc", "frq_vn_lk_loc", "frq_vn_max_loc", "frq_vn_exp_loc"}, kNumber);
        t.push_back({QStringLiteral("Trqvn_loc"), c});
    }
    {
        std::vector<ColumnDef> c{col("frq_vn_prjno", kText), col("frq_vn_loc", kNumber),
                                 col("frq_vn_prj_type", kText)};
        // Fifteen numeric columns between the project type and frq_vn_effort, which is appended
        // last, giving 19 columns; the project key here is frq_vn_prjno.
        addAll(c,
               {"frq_vn_rsr", "frq_vn_ds", "frq_vn_pc", "frq_vn_etc", "frq_vn_msc", "frq_vn_vmv",
                "frq_vn_ctt", "frq_vn_ac", "frq_vn_ae", "frq_vn_prc", "frq_vn_vmc", "frq_vn_le", "frq_vn_mpp",
                "frq_vn_st", "frq_vn_dc"},
               kNumber);
        c.push_back(col("frq_vn_effort", kNumber));
        t.push_back({QStringLiteral("Trqvn_cocomo1"), c});
    }
    {
        // Copied by position 2-31: an unset row number and the key come first.
        std::vector<ColumnDef> c{col("frq_vn_recno", kAutoKey), col("frq_vn_proj_id", kText),
                                 col("frq_vn_module", kText), col("frq_vn_trans_name", kText),
                                 col("frq_vn_trans_type", kText)};
        // The ten text etr columns sit at positions 5-14 after the five leading ones, idets and
        // odets at 15-16, and the fifteen descriptive columns at 17-31: 32 columns, of which 2-31
        // are the 30 copied.
        addNumbered(c, "frq_vn_etr", 1, 10, kText);
        addAll(c, {"frq_vn_idets", "frq_vn_odets"}, kText);
        addAll(c,
               {"frq_vn_input_desc", "frq_vn_output_desc", "frq_vn_entity_desc", "frq_vn_trigger",
                "frq_vn_remarks", "frq_vn_status", "frq_vn_author", "frq_vn_entered_on", "frq_vn_reviewed_by",
                "frq_vn_reviewed_on", "frq_vn_version", "frq_vn_source", "frq_vn_priority", "frq_vn_release",
                "frq_vn_notes"},
               kText);
        t.push_back({QStringLiteral("trqvn_fpamk2"), c});
    }
    // Taken from the function the header exports, so the stored factor columns and any caller of
    // fpa2InfluenceColumns share one list.
    const std::vector<const char*>& influences = fpa2InfluenceColumns();
    {
        std::vector<ColumnDef> c{col("frq_vn_projectid", kText)};
        // trqvn_tcaf is the key followed by all twenty factor names, 21 columns.
        addAll(c, influences, kNumber);
        t.push_back({QStringLiteral("trqvn_tcaf"), c});
    }
    {
        std::vector<ColumnDef> c{col("frq_vn_projid", kText)};
        // Report_fpa2 mixes types: three SMALLINT columns, one DOUBLE PRECISION and three REAL,
        // eight columns with the key.
        addAll(c, {"frq_vn_etrs", "frq_vn_idets", "frq_vn_odets"}, QStringLiteral("SMALLINT"));
        c.push_back(col("frq_vn_prod", kNumber));
        addAll(c, {"frq_vn_tcaf", "frq_vn_fpi", "frq_vn_pd"}, kSingle);
        t.push_back({QStringLiteral("Report_fpa2"), c});
    }
    t.push_back(
        {QStringLiteral("Trqvn_Obj"),
         {col("frq_vn_Prj_id", kText), col("frq_vn_obj_module", kText), col("frq_vn_obj_Name", kText),
          col("frq_vn_obj_type", kText), col("frq_vn_complexity", kText), col("frq_vn_reuse", kNumber)}});
    // Like Report_FP and trqvn_fpamk2, this table starts with an auto key frq_vn_recno before its
    // project id.
    t.push_back({QStringLiteral("trqvn_component"),
                 {col("frq_vn_recno", kAutoKey), col("frq_vn_projectid", kText),
                  col("frq_vn_comp_module", kText), col("frq_vn_comp_desc", kText),
                  col("frq_vn_comp_type", kText), col("frq_vn_comp_complexity", kText)}});
    {
        // These fourteen names equal the first fourteen of fpa2InfluenceColumns but are spelled
        // out again, so renaming one must be done in both places.
        std::vector<ColumnDef> c{col("frq_vn_projectid", kText)};
        addAll(c,
               {"frq_vn_data_comm", "frq_vn_distri_data_proc", "frq_vn_performance", "frq_vn_trans_rate",
                "frq_vn_config", "frq_vn_old", "frq_vn_eue", "frq_vn_ou", "frq_vn_complex_proc",
                "frq_vn_reuse", "frq_vn_inst_ease", "frq_vn_ops_ease", "frq_vn_multi_sites",
                "frq_vn_facil_chng"},
               kNumber);
        t.push_back({QStringLiteral("trqvn_VAF"), c});
    }
    {
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText), col("frq_vn_use_module", kText),
                                 col("frq_vn_Usecase_Desc", kText), col("frq_vn_Usecase_Type", kText),
                                 col("frq_vn_complexity", kText)};
        addAll(
            c,
            {"frq_vn_actors_simple", "frq_vn_actors_average", "frq_vn_actors_complex", "frq_vn_productivity"},
            kNumber);
        t.push_back({QStringLiteral("trqvn_usecase_list"), c});
    }
    {
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText)};
        addAll(c,
               {"frq_vn_distri_sys", "frq_vn_resp_adj", "frq_vn_eue", "frq_vn_compl_proc",
                "frq_vn_reuse_code", "frq_vn_easy_install", "frq_vn_easy_use", "frq_vn_portable",
                "frq_vn_easy_change", "frq_vn_concurrent", "frq_vn_secuirity", "frq_vn_third_parties",
                "frq_vn_spl_training"},
               kNumber);
        t.push_back({QStringLiteral("trqvn_tf"), c});
    }
    {
        std::vector<ColumnDef> c{col("frq_vn_project_id", kText)};
        addAll(c,
               {"frq_vn_rup", "frq_vn_app_exp", "frq_vn_ooe", "frq_vn_lac", "frq_vn_motivation",
                "frq_vn_stable_req", "frq_vn_ptw", "frq_vn_dpl"},
               kNumber);
        t.push_back({QStringLiteral("trqvn_ef"), c});
    }
    return t;
}

// The reports file holds this single table, with no order column, and gets no seed rows, no own
// tables and no indexes.
std::vector<TableDef> reportTables() {
    return {{QStringLiteral("Report_EstimationData"),
             {col("frqvn_prjid", kText), col("frqvn_prjname", kText), col("frqvn_tech", kText),
              col("frq_vn_equi_fp", kNumber), col("frqvn_size", kNumber), col("frqvn_pd", kNumber)}}};
}

// Shared by every temporary connection in this file; being atomic, concurrent callers each get a
// distinct number for their connection name.
QAtomicInt creationCounter;

// The columns every lookup filters by. Equal keys come back in row order through an index as through a
// table scan. The indexes leave nulls out, so a plain "select col from t" never scans one instead of the
// table (which would return the rows sorted rather than in table order).
const std::vector<std::pair<const char*, const char*>>& mainIndexes() {
    // Built once; each (table, column) pair becomes one partial index, and because quorva_ranges
    // is an own table, createOwnTables must have run before createIndexes uses this list.
    static const std::vector<std::pair<const char*, const char*>> indexes{
        {"project", "frq_vn_project_id"},
        {"project", "frq_vn_project_name"},
        {"ssu_dtls", "ssu_prjname"},
        {"ssu_summary", "ssu_prjname"},
        {"Report_costing", "frq_vn_project_id"},
        {"schedule", "frq_vn_project_id"},
        {"Report_ObjectPoints", "projectid"},
        {"Report_FP", "projectid"},
        {"Report_UseCase", "Project_Id"},
        {"trqvn_task_values", "frq_vn_project_id"},
        {"Trqvn_loc", "Projid"},
        {"Trqvn_cocomo1", "frq_vn_prjno"},
        {"trqvn_fpamk2", "frq_vn_proj_id"},
        {"trqvn_tcaf", "frq_vn_projectid"},
        {"Trqvn_Obj", "frq_vn_Prj_id"},
        {"trqvn_component", "frq_vn_projectid"},
        {"trqvn_VAF", "frq_vn_projectid"},
        {"trqvn_usecase_list", "frq_vn_project_id"},
        {"trqvn_tf", "frq_vn_project_id"},
        {"trqvn_ef", "frq_vn_project_id"},
        {"quorva_ranges", "project_id"},
    };
    return indexes;
}

} // namespace

// Each table holding a project id, paired with that column, own tables last; it is wider than
// mainIndexes, covering trqet_rp_effcmp, Report_fpa2 and quorva_actuals, which have no index.
const std::vector<std::pair<QString, QString>>& projectIdColumns() {
    static const std::vector<std::pair<QString, QString>> columns{
        {QStringLiteral("project"), QStringLiteral("frq_vn_project_id")},
        {QStringLiteral("Report_costing"), QStringLiteral("frq_vn_project_id")},
        {QStringLiteral("schedule"), QStringLiteral("frq_vn_project_id")},
        {QStringLiteral("trqet_rp_effcmp"), QStringLiteral("frqet_prjid")},
        {QStringLiteral("Report_ObjectPoints"), QStringLiteral("projectid")},
        {QStringLiteral("Report_FP"), QStringLiteral("projectid")},
        {QStringLiteral("Report_UseCase"), QStringLiteral("Project_Id")},
        {QStringLiteral("trqvn_task_values"), QStringLiteral("frq_vn_project_id")},
        {QStringLiteral("Trqvn_loc"), QStringLiteral("Projid")},
        {QStringLiteral("Trqvn_cocomo1"), QStringLiteral("frq_vn_prjno")},
        {QStringLiteral("trqvn_fpamk2"), QStringLiteral("frq_vn_proj_id")},
        {QStringLiteral("trqvn_tcaf"), QStringLiteral("frq_vn_projectid")},
        {QStringLiteral("Report_fpa2"), QStringLiteral("frq_vn_projid")},
        {QStringLiteral("Trqvn_Obj"), QStringLiteral("frq_vn_Prj_id")},
        {QStringLiteral("trqvn_component"), QStringLiteral("frq_vn_projectid")},
        {QStringLiteral("trqvn_VAF"), QStringLiteral("frq_vn_projectid")},
        {QStringLiteral("trqvn_usecase_list"), QStringLiteral("frq_vn_project_id")},
        {QStringLiteral("trqvn_tf"), QStringLiteral("frq_vn_project_id")},
        {QStringLiteral("trqvn_ef"), QStringLiteral("frq_vn_project_id")},
        // Our own tables: opening the database creates them, so they are there when a project goes.
        {QStringLiteral("quorva_actuals"), QStringLiteral("project_id")},
        {QStringLiteral("quorva_ranges"), QStringLiteral("project_id")},
    };
    return columns;
}

// The two ssu tables refer to a project by name, not id, so they are listed apart from
// projectIdColumns and must be matched by the project's name.
const std::vector<std::pair<QString, QString>>& projectNameColumns() {
    static const std::vector<std::pair<QString, QString>> columns{
        {QStringLiteral("ssu_dtls"), QStringLiteral("ssu_prjname")},
        {QStringLiteral("ssu_summary"), QStringLiteral("ssu_prjname")},
    };
    return columns;
}

QString createTables(QSqlDatabase& db, DatabaseFile file, bool withSeed) {
    QSqlQuery q(db);
    const Engine engine = engineOf(db);
    // Each table is created in schema order; a serverOnly column is kept only on PostgreSQL, so
    // the project table has 46 columns on SQLite and 47 on a server.
    for (const TableDef& table : schemaTables(file)) {
        QStringList cols;
        for (const ColumnDef& c : table.columns)
            if (!c.serverOnly || engine == Engine::Postgres)
                cols << c.name + QLatin1Char(' ') + ddlType(engine, c.type);
        // Stops at the first failing CREATE and returns its text; tables already made remain
        // unless the caller undoes them, which both callers here do by rollback or by discarding
        // the file.
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")))))
            return q.lastError().text();
    }
    // Seeds only the main database and only when asked; withSeed defaults to true.
    if (file == DatabaseFile::Main && withSeed) {
        if (!q.prepare(QStringLiteral("INSERT INTO trqvn_sched_master (frq_vn_sno, frq_vn_task, "
                                      "frq_vn_percentage) VALUES (?, ?, ?)")))
            return q.lastError().text();
        // Serial numbers start at 1 and follow list order, so the 54 activities get frq_vn_sno 1
        // through 54, which is also the table's order column.
        int sno = 1;
        for (const ScheduleActivity& a : scheduleActivities()) {
            q.addBindValue(sno++);
            q.addBindValue(QString::fromUtf8(a.task));
            q.addBindValue(a.percentage);
            if (!q.exec())
                return q.lastError().text();
        }
    }
    // Own tables come after the shared ones and before the indexes, since an index on
    // quorva_ranges would fail if that table did not yet exist.
    if (const QString error = createOwnTables(db, file); !error.isEmpty())
        return error;
    return createIndexes(db, file);
}

// The ranges of a forecast, one row per project; a phase without a stored range is null.
static TableDef rangesTable() {
    // Two text columns, then low, ml and high for each of four phases (req_low, req_ml, req_high
    // through testing_high, twelve columns), then size_low, size_high and distribution: 17 in all.
    std::vector<ColumnDef> c{col("project_id", kText50), col("time_unit", kText50)};
    for (const char* phase : {"req", "design", "construction", "testing"})
        for (const char* end : {"_low", "_ml", "_high"})
            c.push_back({QString::fromLatin1(phase) + QLatin1String(end), kNumber});
    addAll(c, {"size_low", "size_high"}, kNumber);
    c.push_back(col("distribution", kText50));
    return {QStringLiteral("quorva_ranges"), c};
}

// Built on the first call; only the main file has own tables, and the reports file gets a shared
// empty list.
const std::vector<TableDef>& ownTables(DatabaseFile file) {
    // Actual effort per SSU phase in person days, keyed by project id; a null phase was not recorded.
    static const std::vector<TableDef> mainDb{
        {QStringLiteral("quorva_actuals"),
         {col("project_id", kText50), col("req_pd", kNumber), col("design_pd", kNumber),
          col("construction_pd", kNumber), col("testing_pd", kNumber), col("actual_start", kDate),
          col("actual_finish", kDate), col("actual_cost", kNumber), col("completed", kWhole)}},
        rangesTable(),
    };
    static const std::vector<TableDef> none;
    return file == DatabaseFile::Main ? mainDb : none;
}

// Unlike createTables, every column is emitted on both engines; the table list is read once before
// the loop.
QString createOwnTables(QSqlDatabase& db, DatabaseFile file) {
    QSqlQuery q(db);
    const Engine engine = engineOf(db);
    // Only the missing ones: a server answers "already exists" with a notice on stderr.
    const QStringList present = db.tables(QSql::Tables);
    for (const TableDef& table : ownTables(file)) {
        // Compared case-insensitively because PostgreSQL folds unquoted names to lower case, so a
        // name spelled with capitals would otherwise never match.
        if (present.contains(table.name, Qt::CaseInsensitive))
            continue;
        QStringList cols;
        for (const ColumnDef& c : table.columns)
            cols << c.name + QLatin1Char(' ') + ddlType(engine, c.type);
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                        .arg(table.name, cols.join(QStringLiteral(", ")))))
            return q.lastError().text();
    }
    // An empty text means every own table is now present.
    return {};
}

// Returns the schema spelling of each shared table found, compared case-insensitively for the same
// folding reason; own tables are not checked, so a database holding only them counts as empty
// here.
QStringList existingTables(const QSqlDatabase& db, DatabaseFile file) {
    QStringList present;
    const QStringList tables = db.tables(QSql::Tables);
    for (const TableDef& t : schemaTables(file))
        if (tables.contains(t.name, Qt::CaseInsensitive))
            present << t.name;
    return present;
}

// Twenty names in stored order, used by mainTables for trqvn_tcaf; the pointers refer to string
// literals, so they stay valid for the program's life.
const std::vector<const char*>& fpa2InfluenceColumns() {
    static const std::vector<const char*> columns{"frq_vn_data_comm",    "frq_vn_distri_data_proc",
                                                  "frq_vn_performance",  "frq_vn_trans_rate",
                                                  "frq_vn_config",       "frq_vn_old",
                                                  "frq_vn_eue",          "frq_vn_ou",
                                                  "frq_vn_complex_proc", "frq_vn_reuse",
                                                  "frq_vn_inst_ease",    "frq_vn_ops_ease",
                                                  "frq_vn_multi_sites",  "frq_vn_facil_chng",
                                                  "frq_vn_security",     "frq_vn_docs",
                                                  "frq_vn_third",        "frq_vn_usr_defs",
                                                  "frq_vn_other_apps",   "frq_vn_trg_needs"};
    return columns;
}

const std::vector<TableDef>& schemaTables(DatabaseFile file) {
    // Both lists are built on the first call and reused; C++ runs each static initialisation once
    // even when first calls race.
    static const std::vector<TableDef> mainDb = mainTables();
    static const std::vector<TableDef> reportsDb = reportTables();
    return file == DatabaseFile::Main ? mainDb : reportsDb;
}

// Seeded into trqvn_sched_master by createTables, one row per activity in this order.
const std::vector<ScheduleActivity>& scheduleActivities() {
    // 1 kick-off; 2-28 analysts; 29-50 programmers; 51-53 side by side; 54 close-out.
    // Each share is of the Requirements Analysis duration.
    static const std::vector<ScheduleActivity> activities{
        {"Project Kick Off Meeting", 5},
        {"Study of Existing System", 10},
        {"Identify Stakeholders and Users", 5},
        {"Plan Requirement Interviews", 5},
        {"Conduct Requirement Interviews", 20},
        {"Document Business Processes", 15},
        {"Identify Functional Requirements", 15},
        {"Identify Non-Functional Requirements", 10},
        {"Define Data Requirements", 10},
        {"Define Interface Requirements", 10},
        {"Prepare Software Requirements Specification", 20},
        {"Review Requirements with Client", 10},
        {"Incorporate Review Comments", 5},
        {"Requirements Sign Off", 5},
        {"Define System Architecture", 15},
        {"Select Technology and Tools", 5},
        {"Design Database Logical Model", 15},
        {"Design Database Physical Model", 10},
        {"Design User Interface Standards", 10},
        {"Design Screens and Navigation", 15},
        {"Design Reports and Outputs", 10},
        {"Design Interfaces with Other Systems", 10},
        {"Design Security and Access Control", 5},
        {"Prepare Detailed Program Specifications", 20},
        {"Prepare Unit Test Plans", 10},
        {"Prepare System Test Plan", 10},
        {"Design Review", 10},
        {"Design Sign Off", 5},
        {"Set Up Development Environment", 10},
        {"Create Database Objects", 15},
        {"Develop Common Libraries", 20},
        {"Develop Security Module", 20},
        {"Develop Master Data Screens", 30},
        {"Develop Transaction Screens", 40},
        {"Develop Business Rules", 35},
        {"Develop Batch Processes", 25},
        {"Develop Reports", 30},
        {"Develop Interfaces", 25},
        {"Develop Data Migration Programs", 20},
        {"Unit Test Master Data Screens", 15},
        {"Unit Test Transaction Screens", 20},
        {"Unit Test Business Rules", 15},
        {"Unit Test Batch Processes", 10},
        {"Unit Test Reports", 10},
        {"Unit Test Interfaces", 10},
        {"Code Review", 15},
        {"Fix Code Review Findings", 10},
        {"Build and Release Management", 5},
        {"Prepare Test Data", 10},
        {"Construction Sign Off", 5},
        {"Integration and System Testing", 40},
        {"Documentation", 25},
        {"User Training", 20},
        {"Project Close Out", 5},
    };
    return activities;
}

// Only the main file gets indexes; the reports file returns at once with no error.
QString createIndexes(QSqlDatabase& db, DatabaseFile file) {
    if (file != DatabaseFile::Main)
        return {};
    QSqlQuery q(db);
    for (const auto& [table, column] : mainIndexes()) {
        const QString sql =
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_%2 ON %1 (%2) WHERE %2 IS NOT NULL")
                .arg(QLatin1String(table), QLatin1String(column));
        // The first failing index returns its text; indexes made before it stay.
        if (!q.exec(sql))
            return q.lastError().text();
    }
    return {};
}

// The target is checked first, so an existing file is refused without opening or changing it.
QString createDatabaseFile(const QString& path, DatabaseFile file) {
    if (QFileInfo::exists(path))
        return QStringLiteral("%1 already exists").arg(path);
    // Built under a temporary name and moved into place, so a failure never leaves half a database.
    const QString partial = path + QStringLiteral(".partial");
    // A leftover .partial from an interrupted run is deleted first; SQLite would otherwise open it
    // and CREATE TABLE would fail on tables already there.
    QFile::remove(partial);
    // fetchAndAddRelaxed returns the value before the increment, so the first connection is
    // quorva_init_0 and the next quorva_init_1.
    const QString name = QStringLiteral("quorva_init_%1").arg(creationCounter.fetchAndAddRelaxed(1));
    QString error;
    {
        // The handle lives only inside this block, so no QSqlDatabase object still refers to the
        // connection when removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            // One transaction, so all tables and seed rows are committed together.
            db.transaction();
            error = createTables(db, file);
            if (error.isEmpty() && !db.commit())
                error = db.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // QFile::rename does not overwrite, so if a file appeared at path meanwhile the rename fails
    // and is reported instead of replacing it.
    if (error.isEmpty() && !QFile::rename(partial, path))
        error = QStringLiteral("cannot create %1").arg(path);
    // Any failure, including one to open, removes the partial file so no half-built database is
    // left beside the target.
    if (!error.isEmpty())
        QFile::remove(partial);
    return error;
}

namespace {

// One PostgreSQL database: its tables and seed rows in one transaction, or nothing.
QString createOnServer(const DatabaseSettings& s, DatabaseFile file, bool missingOnly, bool* created) {
    *created = false;
    // The name comes from the same counter as createDatabaseFile's, so a file run and a server run
    // in one process never share a connection name.
    const QString name = QStringLiteral("quorva_init_%1").arg(creationCounter.fetchAndAddRelaxed(1));
    QString error;
    {
        QSqlDatabase db = addConnection(s, file, name);
        error = openChecked(db, s, file);
        if (error.isEmpty()) {
            // Any schema table already present stops creation for this whole database: without
            // missingOnly it is an error; with it the database is left as it is, with no error and
            // created false, so no single missing table is added here.
            const QStringList present = existingTables(db, file);
            if (!present.isEmpty()) {
                if (!missingOnly)
                    error = QStringLiteral("%1 already holds tables (%2); nothing was changed")
                                .arg(s.describe(file), present.join(QStringLiteral(", ")));
            } else if (!db.transaction()) {
                error = db.lastError().text();
            } else {
                // Runs with the seed rows, as withSeed defaults to true.
                error = createTables(db, file);
                if (error.isEmpty() && !db.commit())
                    error = db.lastError().text();
                // A failed statement or commit is rolled back, so this attempt leaves no table
                // behind, and created is true only after a clean commit.
                if (!error.isEmpty())
                    db.rollback();
                *created = error.isEmpty();
            }
            db.close();
        } else {
            // Open failures are prefixed with the database's description so the caller can tell
            // the two databases apart.
            error = s.describe(file) + QStringLiteral(": ") + error;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

// Settings that do not name PostgreSQL fall back to the SQLite files in the program folder.
InitResult initConfiguredDatabases(const AppContext& ctx, bool missingOnly) {
    const DatabaseSettings s = databaseSettings(ctx);
    if (!s.isPostgres())
        return initDatabases(ctx.programDir, missingOnly);
    InitResult result;
    // Without missingOnly, both databases are checked before either is written: an empty main
    // database and a reports one holding Report_EstimationData is refused before anything is
    // created.
    if (!missingOnly) {
        // Both are checked before either is written, so a refusal leaves both untouched.
        for (DatabaseFile file : {DatabaseFile::Main, DatabaseFile::Reports}) {
            // Each check uses its own throwaway connection, removed once its handle has left
            // scope.
            const QString name = QStringLiteral("quorva_check_%1").arg(creationCounter.fetchAndAddRelaxed(1));
            {
                QSqlDatabase db = addConnection(s, file, name);
                QString error = openChecked(db, s, file);
                if (error.isEmpty()) {
                    const QStringList present = existingTables(db, file);
                    if (!present.isEmpty())
                        error = QStringLiteral("%1 already holds tables (%2); nothing was changed. "
                                               "init --missing-only adds only the tables that are missing")
                                    .arg(s.describe(file), present.join(QStringLiteral(", ")));
                } else {
                    error = s.describe(file) + QStringLiteral(": ") + error;
                }
                db.close();
                // Set on every pass; an empty message means this database passed, and the loop
                // goes on to the next.
                result.message = error;
            }
            QSqlDatabase::removeDatabase(name);
            if (!result.message.isEmpty())
                return result;
        }
    }
    // Main is created first, then reports; with missingOnly, a database already holding any schema
    // table is skipped without error and left out of created.
    for (DatabaseFile file : {DatabaseFile::Main, DatabaseFile::Reports}) {
        bool created = false;
        const QString error = createOnServer(s, file, missingOnly, &created);
        // A failure on the reports database returns after the main one may already be committed
        // and listed in created, with ok still false.
        if (!error.isEmpty()) {
            result.message = error;
            return result;
        }
        if (created)
            result.created << s.describe(file);
    }
    result.ok = true;
    return result;
}

InitResult initDatabases(const QString& dir, bool missingOnly) {
    InitResult result;
    const QDir folder(dir);
    // A missing folder is created with all its parents; existing folders skip mkpath.
    if (!folder.exists() && !QDir().mkpath(dir)) {
        result.message = QStringLiteral("cannot create the folder %1").arg(dir);
        return result;
    }
    // The two fixed file names, main first; both loops below keep this order.
    const std::pair<QString, DatabaseFile> files[] = {{QStringLiteral("kvtmain.db"), DatabaseFile::Main},
                                                      {QStringLiteral("kvtreps.db"), DatabaseFile::Reports}};
    QStringList existing;
    for (const auto& [fileName, kind] : files)
        if (QFileInfo::exists(folder.filePath(fileName)))
            existing << folder.filePath(fileName);
    // Without missingOnly, one existing file is enough to refuse, and every existing path is named
    // in the message.
    if (!missingOnly && !existing.isEmpty()) {
        result.message =
            QStringLiteral("%1 already exists; nothing was changed. init --missing-only creates only what is "
                           "missing")
                .arg(existing.join(QStringLiteral(", ")));
        return result;
    }
    for (const auto& [fileName, kind] : files) {
        const QString path = folder.filePath(fileName);
        // With missingOnly an existing file is skipped without checking its contents.
        if (QFileInfo::exists(path))
            continue;
        const QString error = createDatabaseFile(path, kind);
        // A failure on the reports file returns with kvtmain.db already created and listed in
        // created, and ok still false.
        if (!error.isEmpty()) {
            result.message = error;
            return result;
        }
        result.created << path;
    }
    result.ok = true;
    return result;
}

} // namespace quorva
