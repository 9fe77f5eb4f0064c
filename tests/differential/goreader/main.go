// Extracts ZIP archives as a Go program does with archive/zip: for each
// line "ARCHIVE<TAB>FOLDER" on standard input, every member that stays
// inside FOLDER is written there (a later member of the same name over an
// earlier one), and one line goes back: "ok", or "error: " and the first
// error met. One process serves a whole campaign.
package main

import (
	"archive/zip"
	"bufio"
	"fmt"
	"io"
	"os"
	"path/filepath"
	"strings"
)

func extract(archive, folder string) error {
	r, err := zip.OpenReader(archive)
	if err != nil {
		return err
	}
	defer r.Close()
	root := filepath.Clean(folder) + string(os.PathSeparator)
	var first error
	keep := func(err error) {
		if first == nil {
			first = err
		}
	}
	for _, f := range r.File {
		path := filepath.Join(folder, f.Name)
		if !strings.HasPrefix(path+string(os.PathSeparator), root) || path+string(os.PathSeparator) == root {
			keep(fmt.Errorf("%q leaves the folder", f.Name))
			continue
		}
		if f.FileInfo().IsDir() {
			if err := os.MkdirAll(path, 0o755); err != nil {
				keep(err)
			}
			continue
		}
		if err := os.MkdirAll(filepath.Dir(path), 0o755); err != nil {
			keep(err)
			continue
		}
		rc, err := f.Open()
		if err != nil {
			keep(err)
			continue
		}
		data, err := io.ReadAll(rc)
		rc.Close()
		if err != nil {
			keep(err)
			continue
		}
		if err := os.WriteFile(path, data, 0o644); err != nil {
			keep(err)
		}
	}
	return first
}

func main() {
	in := bufio.NewScanner(os.Stdin)
	out := bufio.NewWriter(os.Stdout)
	for in.Scan() {
		parts := strings.SplitN(in.Text(), "\t", 2)
		if len(parts) != 2 {
			fmt.Fprintln(out, "error: bad request")
		} else if err := extract(parts[0], parts[1]); err != nil {
			fmt.Fprintln(out, "error:", strings.ReplaceAll(err.Error(), "\n", " "))
		} else {
			fmt.Fprintln(out, "ok")
		}
		out.Flush()
	}
}
