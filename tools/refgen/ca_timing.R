#!/usr/bin/Rscript
# Times ca::ca (Debian r-cran-ca) on a table written by bench/correspondence: a CSV of counts,
# codes as rows. Prints "ca <best seconds of 5>" and "eig <the first three sv^2>".
#     Rscript tools/refgen/ca_timing.R table.csv
suppressMessages(library(ca))
args <- commandArgs(trailingOnly = TRUE)
tab <- as.matrix(read.csv(args[1], header = FALSE))
best <- Inf
for (i in 1:5) {
  t <- system.time(res <- ca(tab))[["elapsed"]]
  best <- min(best, t)
}
cat("ca", formatC(best, digits = 6, format = "f"), "\n")
cat("eig", formatC(res$sv[1:3]^2, digits = 15, format = "g"), "\n")
