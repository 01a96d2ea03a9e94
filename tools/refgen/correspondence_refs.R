#!/usr/bin/Rscript
# Reference correspondence analyses from R's ca package (Debian r-cran-ca). Writes
# tests/fixtures/correspondence/ca_<name>.csv:
#     line 1: R,C
#     R lines: the table (codes as rows, groups as columns)
#     eig,<sv^2 of every dimension>
#     pct,<inertia share of every dimension, in percent>
#     col,<group>,<standard coordinates (colcoord) on the first min(3, dims) dimensions>
#     row,<code number or name>,<standard coordinates (rowcoord) on the same dimensions>
# Signs are ca's own; the tests compare one sign per axis.
#     Rscript tools/refgen/correspondence_refs.R
suppressMessages(library(ca))

args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
out <- file.path(here, "..", "..", "tests", "fixtures", "correspondence")
dir.create(out, showWarnings = FALSE, recursive = TRUE)

write_ref <- function(name, tab, names = NULL) {
  res <- ca(tab)
  dims <- min(3, length(res$sv))
  lines <- c(paste(nrow(tab), ncol(tab), sep = ","))
  for (i in seq_len(nrow(tab))) lines <- c(lines, paste(tab[i, ], collapse = ","))
  fmt <- function(v) formatC(v, digits = 15, format = "g")
  lines <- c(lines, paste(c("eig", fmt(res$sv^2)), collapse = ","))
  lines <- c(lines, paste(c("pct", fmt(100 * res$sv^2 / sum(res$sv^2))), collapse = ","))
  cc <- as.matrix(res$colcoord)[, seq_len(dims), drop = FALSE]
  rc <- as.matrix(res$rowcoord)[, seq_len(dims), drop = FALSE]
  for (g in seq_len(ncol(tab))) lines <- c(lines, paste(c("col", g, fmt(cc[g, ])), collapse = ","))
  for (c in seq_len(nrow(tab))) {
    id <- if (is.null(names)) c else names[c]
    lines <- c(lines, paste(c("row", id, fmt(rc[c, ])), collapse = ","))
  }
  writeLines(lines, file.path(out, paste0("ca_", name, ".csv")))
}

set.seed(20261213)
draw <- function(r, c, top) matrix(sample(0:top, r * c, replace = TRUE) + 1, nrow = r)
write_ref("codes_6x4", draw(6, 4, 20))
write_ref("codes_4x6", draw(4, 6, 20))
write_ref("codes_3x5", draw(3, 5, 12))
write_ref("codes_2x2", matrix(c(10, 3, 4, 12), nrow = 2))
write_ref("codes_12x7", draw(12, 7, 40))
write_ref("codes_7x7", draw(7, 7, 9))

# The sample project's code frequency by EDUCATION (tests/fixtures/frequency/sample_counts.csv,
# made by frequency_refs.py from the project's own files): rows named by their code.
counts <- read.csv(file.path(here, "..", "..", "tests", "fixtures", "frequency", "sample_counts.csv"))
edu <- counts[counts$variable == "EDUCATION" & counts$mode == "frequency", ]
tab <- xtabs(count ~ code + group, data = edu)
write_ref("sample_education", unclass(tab), rownames(tab))
